// Annotation clones within a document and export copies, on built files:
// popups that refer back, shared pages, stream data, failures, RC streams,
// resolved values and reference cycles.
#include "document/copy/annot_clone.h"

#include <gtest/gtest.h>

#include "base/mem.h"
#include "document/document_model.h"
#include "nav_test_support.h"
#include "pdf_builder.h"

using namespace vex;

namespace {

// Exercises two ways of copying an annotation whose references lead back to it. cloneAnnotObject
// adds new objects to the same document and returns the clone's reference, with object number 0 on
// failure; tests read the clone back by number and follow its references. copyAnnotForExport
// instead fills a dictionary with resolved values and reports success as a bool. Fetched values
// and the exported dictionary belong to the test, which clears them after use.
struct Doc : navtest::BuiltModel {
  explicit Doc(std::map<int, std::string> o) : navtest::BuiltModel(std::move(o)) {}
  // Returns the value to the caller, who must pass it to clearValue once it holds a dictionary or
  // stream.
  PdfObject get(int32_t num) {
    PdfObject v;
    doc->getIndirectObject(&v, num, 0);
    return v;
  }
};

TEST(AnnotClone, PopupCycleSharedPageAndStreams) {
  Doc d({{20, "<< /Type /Annot /Subtype /Text /P 10 0 R /Popup 21 0 R /RT 21 0 R /AP << /N 22 0 R >> /IRT 23 0 R >>"},
         {21, "<< /Type /Annot /Subtype /Popup /Parent 20 0 R /P 10 0 R >>"},
         {22, "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 24 0 R >>\nstream\n0 0 m\nendstream"},
         {24, "5"},
         {23, "<< /Type /Annot /Subtype /Text /P 11 0 R >>"}});
  // Numbers from here on are unused, so a clone numbered below this would have overwritten an
  // existing object.
  const int32_t before = d.doc->nextObjectNumber;
  const ObjectRef clone = cloneAnnotObject(d.doc, 20, 0);
  ASSERT_GT(clone.objNum, 0);
  EXPECT_GE(clone.objNum, before);
  PdfObject a = d.get(clone.objNum);
  ASSERT_EQ(a.kind, KIND_DICT);
  // Only the annotation asked for loses P. The popup and reply clones keep theirs, pointing at the
  // original pages 10 and 11.
  EXPECT_EQ(dictFind(a.dict, "P"), nullptr);
  const PdfObject* popup = dictFind(a.dict, "Popup");
  ASSERT_EQ(popup->kind, KIND_REF);
  EXPECT_NE(popup->objNum, 21);
  EXPECT_EQ(dictFind(a.dict, "RT")->objNum, popup->objNum);  // one clone for both references
  PdfObject p = d.get(popup->objNum);
  // The popup's way back must lead to the new annotation; a plain copy would still say 20.
  EXPECT_EQ(dictFind(p.dict, "Parent")->objNum, clone.objNum);
  EXPECT_EQ(dictFind(p.dict, "P")->objNum, 10);  // the page is shared, not cloned
  const PdfObject* ap = dictFind(dictFind(a.dict, "AP")->dict, "N");
  EXPECT_NE(ap->objNum, 22);
  PdfObject form = d.get(ap->objNum);
  ASSERT_EQ(form.kind, KIND_STREAM);
  int32_t length = 0;
  uint8_t* data = d.doc->readRawStream(form.stream, &length);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), "0 0 m");
  // Length was a reference to object 24; the clone carries the number 5, the size of "0 0 m".
  EXPECT_EQ(dictFind(&form.stream->dict, "Length")->intValue, 5);
  memFree(data);
  PdfObject reply = d.get(dictFind(a.dict, "IRT")->objNum);
  EXPECT_EQ(dictFind(reply.dict, "P")->objNum, 11);
  for (PdfObject* v : {&a, &p, &form, &reply}) clearValue(v);
  // The original is untouched.
  PdfObject original = d.get(20);
  EXPECT_EQ(dictFind(original.dict, "Popup")->objNum, 21);
  clearValue(&original);
}

TEST(AnnotClone, FailuresGiveNoClone) {
  Doc d({{20, "<< /Type /Annot /Subtype /Text /Popup 21 0 R /Bad 0 0 R >>"},
         {21, "<< /Type /Annot /Subtype /Popup /Parent 20 0 R >>"},
         {25, "[1 2 3]"}});
  // The first failing call below takes this number before it meets the bad reference.
  const int32_t next = d.doc->nextObjectNumber;
  // One invalid reference, 0 0 R, fails the whole clone, even though the popup could be copied.
  EXPECT_EQ(cloneAnnotObject(d.doc, 20, 0).objNum, 0);
  EXPECT_EQ(cloneAnnotObject(d.doc, 25, 0).objNum, 0);  // no dictionary
  EXPECT_EQ(cloneAnnotObject(d.doc, 0, 0).objNum, 0);
  // The number taken for the failed clone holds null, not a dangling number.
  PdfObject v = d.get(next);
  EXPECT_EQ(v.kind, KIND_NULL);
  EXPECT_EQ(d.doc->xref[next].type, XREF_CHANGED);
}

TEST(AnnotExport, ResolvedCopyWithoutPageKeys) {
  Doc d({{20,
          "<< /Type /Annot /Subtype /FreeText /P 10 0 R /AP << /N 22 0 R >> /AS /On /Popup 21 0 R /IRT 21 0 R "
          "/C 23 0 R /RC 24 0 R /M (D:2024) /Loop 26 0 R /Null null /Strm 22 0 R >>"},
         {21, "<< /Type /Annot /Subtype /Popup >>"},
         {22, "<< /Length 1 >>\nstream\nx\nendstream"},
         {23, "[1 0 0.5]"},
         {24, "<< /Length 9 >>\nstream\n<p>hi</p>\nendstream"},
         {26, "<< /Self 26 0 R /Kids [26 0 R 27 0 R] >>"},
         {27, "<< /Name /X /Back 26 0 R >>"}});
  PdfDict out;
  ASSERT_TRUE(copyAnnotForExport(d.doc, &out, 20, 0));
  // Besides the page, appearance and linked-annotation keys, entries that are null or resolve to a
  // stream are left out. Strm goes for that reason; RC is the exception and becomes a string.
  for (const char* gone : {"P", "AP", "AS", "Popup", "IRT", "Null", "Strm"})
    EXPECT_EQ(dictFind(&out, gone), nullptr) << gone;
  const PdfObject* c = dictFind(&out, "C");
  ASSERT_NE(c, nullptr);
  // C was a reference to object 23 and must arrive as the array itself, since the copy has to
  // stand without the document's objects.
  ASSERT_EQ(c->kind, KIND_ARRAY);
  EXPECT_EQ(c->array->count, 3);
  const PdfObject* rc = dictFind(&out, "RC");
  ASSERT_EQ(rc->kind, KIND_STRING);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rc->bytes), rc->length), "<p>hi</p>");
  // A dictionary that refers to itself is copied once: the references on
  // the way back are dropped.
  const PdfObject* loop = dictFind(&out, "Loop");
  ASSERT_EQ(loop->kind, KIND_DICT);
  // Object 26 is already being copied when Self names it again, so the key is dropped rather than
  // followed without end.
  EXPECT_EQ(dictFind(loop->dict, "Self"), nullptr);
  clearDict(&out);
  PdfDict none;
  // Object 23 is an array, and only a dictionary can be exported.
  EXPECT_FALSE(copyAnnotForExport(d.doc, &none, 23, 0));
}

}  // namespace
