// Handles of nested values (adv.Obj items and entries) end when the storage
// of their value goes, whichever container operation frees or moves it, and
// only then: one table of operations over one tree of values, each checked
// for the handles it must end and the ones it must leave. Under ASan a
// handle followed after its storage went would be a read of freed memory.
#include "jni/value_handles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/pdf_object.h"
#include "base/pdf_value.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

// The tree every case starts from:
//   << /Rect [0 1 2 3 4 5 6 7]  (a full block of 8: the next item moves it)
//      /C [1 0 0]
//      /Inner << /K 5 >>
//      /S stream << /Length 3 /Filter /FlateDecode >> >>
void build(PdfObject* root) {
  PdfDict* d = setDictValue(root);
  PdfObject rect;
  PdfArray* r = setArrayValue(&rect);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(arrayAppendInt(r, i));
  ASSERT_EQ(r->capacity, 8);
  ASSERT_TRUE(dictSet(d, "Rect", &rect));
  clearValue(&rect);
  PdfArray c;
  ASSERT_TRUE(arrayAppendInt(&c, 1) && arrayAppendInt(&c, 0) && arrayAppendInt(&c, 0));
  ASSERT_TRUE(dictSetArray(d, "C", &c));
  PdfDict inner;
  ASSERT_TRUE(dictSetInt(&inner, "K", 5));
  ASSERT_TRUE(dictSetDict(d, "Inner", &inner));
  PdfObject stream;
  stream.kind = KIND_STREAM;
  stream.stream = new PdfStream();
  ASSERT_TRUE(dictSetInt(&stream.stream->dict, "Length", 3));
  ASSERT_TRUE(dictSetName(&stream.stream->dict, "Filter", "FlateDecode"));
  ASSERT_TRUE(dictSet(d, "S", &stream));
  clearValue(&stream);
}

// The value at a path of keys and indices ("Rect/2", "S/Length").
PdfObject* at(PdfObject* root, const std::string& path) {
  PdfObject* v = root;
  size_t from = 0;
  while (v != nullptr && from <= path.size()) {
    const size_t slash = path.find('/', from);
    const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    if (v->kind == KIND_ARRAY) {
      const int i = std::stoi(part);
      v = i < v->array->count ? &v->array->items[i] : nullptr;
    } else if (v->kind == KIND_DICT) {
      v = dictFind(v->dict, part.c_str());
    } else if (v->kind == KIND_STREAM) {
      v = dictFind(&v->stream->dict, part.c_str());
    } else {
      v = nullptr;
    }
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  return v;
}

const char* const kPaths[] = {"Rect", "Rect/0", "Rect/3", "Rect/7", "C", "C/1", "Inner", "Inner/K", "S", "S/Length"};

struct Case {
  const char* what;
  std::function<void(PdfObject* root)> edit;
  std::vector<std::string> ended;  // every other path's handle stays
};

TEST(NestedValueHandles, EndExactlyWhenTheirStorageGoes) {
  const int owner = 0;  // stands for the document
  const Case cases[] = {
      {"nothing", [](PdfObject*) {}, {}},
      {"root cleared",
       [](PdfObject* r) { clearValue(r); },
       {"Rect", "Rect/0", "Rect/3", "Rect/7", "C", "C/1", "Inner", "Inner/K", "S", "S/Length"}},
      {"root replaced by a copy",
       [](PdfObject* r) {
         PdfValue copy;
         ASSERT_TRUE(copy.copyFrom(r));
         ASSERT_TRUE(copyValue(r, copy.get()));
       },
       {"Rect", "Rect/0", "Rect/3", "Rect/7", "C", "C/1", "Inner", "Inner/K", "S", "S/Length"}},
      {"entry stored again", [](PdfObject* r) { ASSERT_TRUE(dictSetInt(r->dict, "C", 4)); }, {"C/1"}},
      {"entry removed", [](PdfObject* r) { dictRemove(r->dict, "C"); }, {"C", "C/1"}},
      {"entry added", [](PdfObject* r) { ASSERT_TRUE(dictSetInt(r->dict, "New", 1)); }, {}},
      {"array grown past its block",
       [](PdfObject* r) { ASSERT_TRUE(arrayAppendInt(at(r, "Rect")->array, 8)); },
       {"Rect/0", "Rect/3", "Rect/7"}},
      {"item inserted", [](PdfObject* r) { ASSERT_TRUE(arrayInsertAt(at(r, "C")->array, 1, nullptr)); }, {"C/1"}},
      {"item inserted into a full block",
       [](PdfObject* r) { ASSERT_TRUE(arrayInsertAt(at(r, "Rect")->array, 5, nullptr)); },
       {"Rect/0", "Rect/3", "Rect/7"}},
      {"item removed", [](PdfObject* r) { arrayRemoveAt(at(r, "Rect")->array, 3); }, {"Rect/3", "Rect/7"}},
      {"last item removed", [](PdfObject* r) { arrayRemoveAt(at(r, "Rect")->array, 7); }, {"Rect/7"}},
      {"array cleared", [](PdfObject* r) { clearArray(at(r, "Rect")->array); }, {"Rect/0", "Rect/3", "Rect/7"}},
      {"array replaced in place", [](PdfObject* r) { setIntValue(at(r, "Rect"), 1); }, {"Rect/0", "Rect/3", "Rect/7"}},
      {"nested dictionary replaced", [](PdfObject* r) { setDictValue(at(r, "Inner")); }, {"Inner/K"}},
      {"stream's dictionary entry stored again",
       [](PdfObject* r) { ASSERT_TRUE(dictSetInt(&at(r, "S")->stream->dict, "Length", 9)); },
       {}},
      {"stream dropped", [](PdfObject* r) { clearValue(at(r, "S")); }, {"S/Length"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdfValue root;
    build(root.get());
    struct Taken {
      std::string path;
      const PdfObject* value;
      jlong handle;
    };
    std::vector<Taken> taken;
    for (const char* path : kPaths) {
      PdfObject* v = at(root.get(), path);
      ASSERT_NE(v, nullptr) << path;
      taken.push_back({path, v, nestedValueHandle(v, &owner)});
      ASSERT_NE(taken.back().handle, 0) << path;
    }
    EXPECT_GT(watchedValueCount(), 0);
    c.edit(root.get());
    for (const Taken& t : taken) {
      bool ended = false;
      for (const std::string& e : c.ended) ended = ended || e == t.path;
      auto held = fromHandle<PdfObject>(t.handle);
      PdfObject* now = held;
      if (ended) {
        EXPECT_EQ(now, nullptr) << t.path << " still answers after its storage went";
      } else {
        EXPECT_EQ(now, t.value) << t.path << " ended though its storage stayed";
        if (now != nullptr) {
          EXPECT_LE(static_cast<int>(now->kind), static_cast<int>(KIND_KEYWORD)) << t.path;
        }
      }
    }
    // Once the tree is gone no address stays watched (the watch is off again)
    // and no handle of it answers.
    root.reset();
    EXPECT_EQ(watchedValueCount(), 0);
    for (const Taken& t : taken) EXPECT_EQ(fromHandle<PdfObject>(t.handle), nullptr) << t.path;
  }
}

TEST(NestedValueHandles, AValueHandedOutAgainKeepsOneHandleUntilItGoes) {
  const int owner = 0;
  PdfValue root;
  build(root.get());
  PdfObject* k = at(root.get(), "Inner/K");
  const jlong first = nestedValueHandle(k, &owner);
  EXPECT_EQ(nestedValueHandle(k, &owner), first);
  EXPECT_EQ(nestedValueHandle(nullptr, &owner), 0);
  setDictValue(at(root.get(), "Inner"));
  EXPECT_EQ(fromHandle<PdfObject>(first), nullptr);
  // A new value in the new storage gets a handle of its own.
  ASSERT_TRUE(dictSetInt(at(root.get(), "Inner")->dict, "K", 6));
  const jlong second = nestedValueHandle(at(root.get(), "Inner/K"), &owner);
  EXPECT_NE(second, first);
  EXPECT_EQ(fromHandle<PdfObject>(second)->intValue, 6);
  root.reset();
  EXPECT_EQ(fromHandle<PdfObject>(second), nullptr);
  EXPECT_EQ(watchedValueCount(), 0);
}

}  // namespace
