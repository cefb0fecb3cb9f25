// Name and number trees: the pdfmark fixture against qpdf and pdfinfo, the
// edge cases of keys, kids and destinations on small built files, and trees
// whose Kids loop or nest without end.
#include <gtest/gtest.h>

#include <sstream>

#include "api/doc_handle.h"
#include "api/document_file.h"
#include "base/mem.h"
#include "base/pdf_text.h"
#include "document/file/mutex_hold.h"
#include "document/navigation/action.h"
#include "handle_test_support.h"
#include "nav_test_support.h"
#include "pdf_builder.h"
#include "test_support.h"
#include <random>
#include <set>
#include "document/file/number_set.h"

using namespace vex;

namespace {

std::string fixture() { return testsupport::fixturePath("navigation/navigation.pdf"); }

std::string utf8(const ByteString& s) {
  std::vector<char> out(static_cast<size_t>(s.length) * 3 + 8);
  pdfTextToUtf8(&s, out.data(), static_cast<int32_t>(out.size()) - 1);
  return out.data();
}

// The PDFDocEncoding bytes of a UTF-8 name whose characters are all Latin-1.
std::string latin1(const std::string& name) {
  const std::vector<uint16_t> u = navtest::u16(name.c_str());
  std::string out;
  for (size_t i = 0; i < u.size() && u[i] != 0; ++i) out += static_cast<char>(u[i] & 0xFF);
  return out;
}

int32_t named(DocHandle* h, const std::string& name) {
  const ByteString b = navtest::bytes(name);
  return resolveNamedDest(h, &b);
}

TEST(NameTrees, FixtureAgreesWithQpdfAndPdfinfo) {
  DocumentFile f;
  ASSERT_EQ(f.open(fixture().c_str()), OPEN_CODE_OK);
  DocHandle* h = f.handle;
  const int32_t before = h->core.changed.size();
  {
    MutexHold hold(&h->mutex);
    h->loadNameTrees();
  }
  // The indirect Names dictionary with a direct EmbeddedFiles tree: the tree
  // moves into an object of its own, the Names dictionary is rewritten.
  EXPECT_EQ(h->core.changed.size(), before + 2);
  EXPECT_NE(h->embeddedFiles.rootObjNum, 0);
  {
    MutexHold hold(&h->mutex);
    h->loadNameTrees();
  }
  EXPECT_EQ(h->core.changed.size(), before + 2);

  // Named destinations: the pages pdfinfo gives, the UTF-16 key found by its
  // PDFDocEncoding text.
  const std::map<std::string, int> dests = navtest::pdfinfoDests(fixture());
  if (testsupport::haveTool("pdfinfo")) {
    ASSERT_EQ(dests.size(), 4u);
  }
  for (const auto& d : dests) EXPECT_EQ(named(h, latin1(d.first)), d.second - 1) << d.first;
  EXPECT_EQ(h->destsTree.totalCount(), 4);
  EXPECT_EQ(named(h, "nowhere"), -1);

  // Attachments in qpdf's order and names.
  std::vector<std::string> ours;
  for (int32_t i = 0; i < h->embeddedFiles.totalCount(); ++i) ours.push_back(utf8(h->embeddedFiles.entryAt(i)->key));
  EXPECT_EQ(ours, (std::vector<std::string>{"first.txt", "second.dat"}));
  std::string listed;
  if (testsupport::runCommand("qpdf --list-attachments " + testsupport::shellQuote(fixture()), &listed) == 0) {
    std::istringstream in(listed);
    std::vector<std::string> theirs;
    std::string line;
    while (std::getline(in, line)) theirs.push_back(line.substr(0, line.find(" -> ")));
    EXPECT_EQ(ours, theirs);
  }
  FileSpec spec;
  spec.loadEntry(&h->core, &h->embeddedFiles.entryAt(0)->value);
  EXPECT_EQ(spec.kind, FILESPEC_DICT);
  EXPECT_EQ(utf8(spec.desc), "The first file");
  EXPECT_EQ(spec.embeddedFile.kind, KIND_NULL);  // names only

  // The document script.
  ASSERT_EQ(h->javaScript.totalCount(), 1);
  Action* js = createAction(&h->core, &h->javaScript.entryAt(0)->value);
  ASSERT_NE(js, nullptr);
  ASSERT_EQ(js->kind, ACTION_JAVASCRIPT);
  const ByteString& script = static_cast<ActionJavaScript*>(js)->script;
  EXPECT_EQ(std::string(reinterpret_cast<char*>(script.bytes), script.length), "console.println(\"opened\");");
  delete js;

  // Page labels: index, style, start and prefix as qpdf's JSON has them.
  ASSERT_EQ(h->pageLabels.totalCount(), 3);
  std::string json;
  if (testsupport::runCommand("qpdf --json --json-key=pagelabels " + testsupport::shellQuote(fixture()), &json) == 0) {
    std::ostringstream mine;
    for (int32_t i = 0; i < h->pageLabels.totalCount(); ++i) {
      NumberTreeEntry* e = h->pageLabels.entryAt(i);
      ASSERT_EQ(e->value.kind, KIND_DICT);
      const PdfObject* s = dictFind(e->value.dict, "S");
      const PdfObject* st = dictFind(e->value.dict, "St");
      EXPECT_NE(json.find("\"index\": " + std::to_string(e->key)), std::string::npos) << e->key;
      ASSERT_NE(s, nullptr);
      EXPECT_NE(json.find(std::string("\"/S\": \"/") + s->name + "\""), std::string::npos);
      if (st != nullptr) {
        EXPECT_NE(json.find("\"/St\": " + std::to_string(st->intValue)), std::string::npos);
      }
    }
    EXPECT_NE(json.find("\"/P\": \"u:A-\""), std::string::npos);
    const PdfObject* p = dictFind(h->pageLabels.find(5)->dict, "P");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p->bytes), p->length), "A-");
  }
}

struct Built : navtest::BuiltDoc {
  Built(std::map<int, std::string> objects, int pages) : navtest::BuiltDoc(std::move(objects), pages) {
    MutexHold hold(&h->mutex);
    h->loadNameTrees();
  }
};

TEST(NameTrees, KeysKidsAndDestinationForms) {
  std::map<int, std::string> o;
  o[1] = "<< /Type /Catalog /Pages 2 0 R /Names 3 0 R /PageLabels << /Nums [4.6 (label) 0 (zero) 9 0 R (ref)] >> >>";
  o[3] = "<< /Dests 4 0 R >>";
  // Own pairs: an odd tail, a name as key, a duplicate of a kid's key, an
  // integer page, a dictionary whose D leads to no page, a UTF-16 key.
  o[4] =
      "<< /Names [(dup) [11 0 R /Fit] /nm [12 0 R /Fit] (int) [3 /XYZ null 700 null] (nopage) << /D [3 0 R /Fit] >> "
      "<FEFF00E9> [13 0 R /FitH 5] (tail)] /Kids [5 0 R] >>";
  o[5] = "<< /Names [(dup) [14 0 R /Fit] (kid) 6 0 R] >>";
  o[6] = "<< /D [14 0 R /XYZ 1 2 3] >>";
  o[9] = "7";
  Built b(o, 5);
  DocHandle* h = b.h;
  EXPECT_EQ(h->destsTree.entryCount, 5);  // the odd last item is ignored
  EXPECT_EQ(h->destsTree.entryCapacity, 8);
  EXPECT_EQ(h->destsTree.totalCount(), 7);
  EXPECT_EQ(named(h, "dup"), 1);      // own pairs before kids
  EXPECT_EQ(named(h, "nm"), -1);      // a name key is an empty key
  EXPECT_EQ(named(h, ""), 2);         // ... which matches only the empty name
  EXPECT_EQ(named(h, "int"), 3);      // an integer first item as it stands
  EXPECT_EQ(named(h, "nopage"), -1);  // D's first item refers to no page
  EXPECT_EQ(named(h, "\xE9"), 3);     // PDFDocEncoding e-acute finds FE FF 00 E9
  EXPECT_EQ(named(h, "kid"), 4);      // a reference to a dictionary with D
  EXPECT_EQ(named(h, "tail"), -1);
  const uint16_t text[] = {0xE9, 0};
  ASSERT_NE(h->destsTree.lookupText(text), nullptr);
  // Number tree keys: a real rounded, a reference resolved.
  ASSERT_NE(h->pageLabels.find(5), nullptr);
  EXPECT_EQ(h->pageLabels.find(4), nullptr);
  ASSERT_NE(h->pageLabels.find(7), nullptr);
  EXPECT_EQ(h->pageLabels.find(0)->kind, KIND_STRING);
}

TEST(NameTrees, CatalogDestsOnlyWithoutNames) {
  std::map<int, std::string> o;
  o[1] = "<< /Type /Catalog /Pages 2 0 R /Dests << /old [12 0 R /Fit] >> >>";
  Built without(o, 3);
  EXPECT_EQ(named(without.h, "old"), 2);
  // With a Names dictionary (no Dests in it), the catalog's Dests is not read.
  o[1] = "<< /Type /Catalog /Pages 2 0 R /Names << /JavaScript << /Names [] >> >> /Dests << /old [12 0 R /Fit] >> >>";
  Built with(o, 3);
  EXPECT_EQ(named(with.h, "old"), -1);
}

TEST(NameTrees, LargeNodesKeepEveryPair) {
  // More pairs than a 16-bit count rounded up to 8 can hold (the parser
  // reads arrays of up to 65536 items).
  std::map<int, std::string> o;
  std::string names;
  for (int i = 0; i < 32768; ++i) names += "(k" + std::to_string(i) + ") [0 /Fit] ";
  o[1] = "<< /Type /Catalog /Pages 2 0 R /Names << /Dests << /Names [" + names + "] >> >> >>";
  Built b(o, 1);
  EXPECT_EQ(b.h->destsTree.entryCount, 32768);
  EXPECT_EQ(b.h->destsTree.entryCapacity, 32768);
  EXPECT_EQ(named(b.h, "k32767"), 0);
  ASSERT_NE(b.h->destsTree.entryAt(32767), nullptr);
  EXPECT_EQ(utf8(b.h->destsTree.entryAt(32767)->key), "k32767");
}

TEST(NameTrees, KidsCyclesAndDeepChainsEnd) {
  std::map<int, std::string> o;
  // Name tree: the root lists itself and a node that lists the root and
  // itself; number tree: the same; plus a chain of 5000 nested nodes.
  o[1] = "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 3 0 R /JavaScript 20 0 R >> /PageLabels 5 0 R >>";
  o[3] = "<< /Kids [3 0 R 4 0 R] /Names [(a) [10 0 R /Fit]] >>";
  o[4] = "<< /Kids [3 0 R 4 0 R] /Names [(b) [11 0 R /Fit]] >>";
  o[5] = "<< /Kids [5 0 R 6 0 R] /Nums [0 (x)] >>";
  o[6] = "<< /Kids [5 0 R 6 0 R] /Nums [1 (y)] >>";
  const int chain = 5000;
  for (int i = 0; i < chain; ++i) {
    o[20 + i] = "<< /Kids [" + std::to_string(21 + i) + " 0 R] /Names [(j" + std::to_string(i) + ") 1] >>";
  }
  Built b(o, 2);
  DocHandle* h = b.h;
  EXPECT_EQ(h->destsTree.totalCount(), 2);
  EXPECT_EQ(named(h, "b"), 1);
  EXPECT_EQ(h->pageLabels.totalCount(), 2);
  // The chain is cut at the depth bound.
  EXPECT_EQ(h->javaScript.totalCount(), NameTree::kMaxDepth + 1);
}

}  // namespace



namespace {

TEST(ObjectNumberSet, AgreesWithStdSetUnderInsertAndErase) {
  ObjectNumberSet set;
  std::set<int32_t> model;
  std::mt19937 rng(5);
  for (int step = 0; step < 200000; ++step) {
    const int32_t n = static_cast<int32_t>(rng() % 3000) + (step % 7 == 0 ? 0 : 1);
    if (rng() % 3 == 0) {
      set.erase(n);
      model.erase(n);
    } else {
      EXPECT_EQ(set.insert(n), n > 0 && model.insert(n).second);
    }
    if (step % 1000 == 0) {
      for (int32_t k = 0; k < 3001; ++k) ASSERT_EQ(set.contains(k), model.count(k) == 1) << k;
    }
  }
  EXPECT_EQ(set.size(), static_cast<int32_t>(model.size()));
}

}  // namespace
