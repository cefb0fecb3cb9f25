// Outlines: the pdfmark fixture against qpdf's outline JSON, counts and
// colours, cycles and deep nesting, edits saved and read back by qpdf and
// pikepdf with every Count, Parent, Prev and Last checked, and the outline
// made for a document without one.
#include "document/navigation/outline.h"

#include <gtest/gtest.h>

#include <sstream>

#include "api/doc_handle.h"
#include "api/document_file.h"
#include "base/pdf_text.h"
#include "document/navigation/action.h"
#include "handle_test_support.h"
#include "nav_test_support.h"
#include "pdf_builder.h"
#include "test_support.h"
#include "writer/incremental_save.h"

using namespace vex;

using testsupport::fixturePath;
using testsupport::shellQuote;

namespace {

std::string utf8(const ByteString& s) {
  std::vector<char> out(static_cast<size_t>(s.length) * 3 + 8);
  pdfTextToUtf8(&s, out.data(), static_cast<int32_t>(out.size()) - 1);
  return out.data();
}

void collect(DocHandle* h, OutlineItem* item, int depth, std::ostringstream* out) {
  for (; item != nullptr; item = item->nextSibling) {
    Fixed26 pos = 0;
    const int32_t page = h->getOutlineDest(item, &pos);
    *out << depth << "\t" << utf8(item->title) << "\t" << (item->isOpen() ? 1 : 0) << "\t";
    if (page >= 0)
      *out << page + 1;
    else
      *out << "-";
    *out << "\n";
    collect(h, item->first, depth + 1, out);
  }
}

std::string ourLines(DocHandle* h) {
  std::ostringstream out;
  collect(h, h->getOutlineRoot(), 0, &out);
  return out.str();
}

// The oracle's lines without the check column, and whether every check was
// "ok".
bool oracleLines(const std::string& path, std::string* lines, bool* consistent) {
  std::string text;
  const std::string script = fixturePath("navigation/outline_lines.py");
  if (!testsupport::haveTool("qpdf") ||
      testsupport::runCommand("/usr/bin/python3 " + shellQuote(script) + " " + shellQuote(path), &text) != 0) {
    return false;
  }
  std::istringstream in(text);
  std::ostringstream keep;
  std::string line;
  *consistent = true;
  while (std::getline(in, line)) {
    const size_t tab = line.rfind('\t');
    if (line.substr(tab + 1) != "ok") *consistent = false;
    if (line.compare(0, 5, "root\t") == 0) continue;
    keep << line.substr(0, tab) << "\n";
  }
  *lines = keep.str();
  return true;
}

OutlineItem* find(OutlineItem* item, const std::string& title) {
  for (; item != nullptr; item = item->nextSibling) {
    if (utf8(item->title) == title) return item;
    if (OutlineItem* f = find(item->first, title)) return f;
  }
  return nullptr;
}

TEST(Outlines, FixtureAgreesWithQpdf) {
  const std::string path = fixturePath("navigation/navigation.pdf");
  DocumentFile f;
  ASSERT_EQ(f.open(path.c_str()), OPEN_CODE_OK);
  DocHandle* h = f.handle;
  std::string theirs;
  bool consistent = false;
  const std::string ours = ourLines(h);
  if (oracleLines(path, &theirs, &consistent)) {
    EXPECT_TRUE(consistent);
    // qpdf gives no page for a name whose value is a dictionary, nor for
    // actions; ours resolves the name (pdfinfo -dests has chap2 on page 5)
    // and the LastPage action.
    std::string expected = theirs;
    const auto fix = [&](const std::string& from, const std::string& to) {
      const size_t at = expected.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      expected.replace(at, from.size(), to);
    };
    fix("Chapter 2 by name\t1\t-", "Chapter 2 by name\t1\t5");
    fix("Last page\t1\t-", "Last page\t1\t6");
    EXPECT_EQ(ours, expected);
  }
  OutlineItem* closed = find(h->getOutlineRoot(), "Section 1.2 closed");
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->count, 1);
  EXPECT_FALSE(closed->isOpen());
  EXPECT_EQ(find(h->getOutlineRoot(), "Chapter 1")->count, 2);
  EXPECT_EQ(h->outlines->count, 7);
  ByteString uri;
  EXPECT_EQ(DocHandle::getOutlineURI(find(h->getOutlineRoot(), "Web link"), &uri), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(uri.bytes), uri.length), "https://example.com/x");
  clearByteString(&uri);
  EXPECT_EQ(DocHandle::getOutlineURI(closed, &uri), 0);
  // Positions: XYZ and FitH give their top, other fits the page top.
  Fixed26 pos = 0;
  EXPECT_EQ(h->getOutlineDest(find(h->getOutlineRoot(), "Section 1.1"), &pos), 1);
  EXPECT_EQ(pos, fixedFromInt(500));
  EXPECT_EQ(h->getOutlineDest(find(h->getOutlineRoot(), "Last page"), &pos), 5);
  EXPECT_EQ(pos, fixedFromInt(842));  // the top of an A4 page
}

struct Built : navtest::BuiltDoc {
  explicit Built(std::map<int, std::string> o, int pages = 10) : navtest::BuiltDoc(std::move(o), pages) {}
};

TEST(Outlines, CountsColoursAndLoops) {
  std::map<int, std::string> o;
  o[1] = "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>";
  o[3] = "<< /First 4 0 R /Count 99 >>";
  // A closed item with two children, one of which loops back through Next
  // to its elder sibling and through First to the root item; an item whose
  // Count lies; colours past both ends.
  o[4] = "<< /Title (a) /Count -3 /First 5 0 R /Next 7 0 R /C [1.5 0.5 -1] /F 3 >>";
  o[5] = "<< /Title (a1) /Next 6 0 R /First 4 0 R >>";
  o[6] = "<< /Title (a2) /Next 5 0 R >>";
  o[7] = "<< /Title (b) /Count 7 /First 8 0 R /Next 4 0 R /Dest [11 0 R /FitR 1 2 3 4] >>";
  o[8] = "<< /Title (b1) /Next 9 0 R >>";
  o[9] = "<< /Title (b2) /Next 3 0 R >>";
  Built b(o);
  OutlineItem* a = b.h->getOutlineRoot();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(utf8(a->title), "a");
  EXPECT_FALSE(a->isOpen());
  EXPECT_EQ(a->count, 2);
  // 0.5 reads as 33554430 (seven fraction digits weighted 2^26 / 10^k
  // truncated), which is just below 127.5 / 255.
  EXPECT_EQ(a->color, 0xFFFF7F00u);
  EXPECT_EQ(a->flags & 3, 3);
  EXPECT_EQ(a->first->first, nullptr);  // First back to the root item is cut
  OutlineItem* bb = a->nextSibling;
  ASSERT_NE(bb, nullptr);
  EXPECT_EQ(bb->nextSibling, nullptr);  // Next back to a is cut
  EXPECT_EQ(bb->count, 2);
  EXPECT_EQ(b.h->outlines->count, 1 + 1 + 2);  // a (closed), b and its two children
  Fixed26 pos = 0;
  EXPECT_EQ(b.h->getOutlineDest(bb, &pos), 1);
  EXPECT_EQ(pos, fixedFromInt(2));  // FitR: the bottom
}

TEST(Outlines, FileLinksAndUris) {
  std::map<int, std::string> o;
  o[1] = "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>";
  o[3] = "<< /First 4 0 R /Count 3 >>";
  o[4] = "<< /Title (r) /Next 5 0 R /A << /S /GoToR /F << /DOS (dos.pdf) /Unix (unix.pdf) >> /D [0 /Fit] >> >>";
  o[5] = "<< /Title (l) /Next 6 0 R /A << /S /Trans /Next << /S /Launch /F (run.sh) >> >> >>";
  o[6] = "<< /Title (u) /A << /S /Named /N /NextPage /Next << /S /URI /URI (http://u/) >> >> >>";
  Built b(o);
  const auto link = [](OutlineItem* item) {
    ByteString s;
    std::string out =
        DocHandle::getOutlineFileLink(item, &s) == 1 ? std::string(reinterpret_cast<char*>(s.bytes), s.length) : "-";
    clearByteString(&s);
    return out;
  };
  OutlineItem* r = b.h->getOutlineRoot();
  EXPECT_EQ(link(r), "dos.pdf");  // F, DOS, Mac, Unix: the first that is set
  EXPECT_EQ(link(r->nextSibling), "run.sh");
  EXPECT_EQ(link(r->nextSibling->nextSibling), "-");
  ByteString uri;
  EXPECT_EQ(DocHandle::getOutlineURI(r->nextSibling->nextSibling, &uri), 1);
  clearByteString(&uri);
  Fixed26 pos = 0;
  // A Named action other than First and Last ends the walk with no page.
  EXPECT_EQ(b.h->getOutlineDest(r->nextSibling->nextSibling, &pos), -1);
  EXPECT_EQ(b.h->getOutlineDest(r, &pos), -1);  // a GoToR destination lies in another file
}

TEST(Outlines, DeepAndLongChainsLoad) {
  std::map<int, std::string> o;
  o[1] = "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>";
  const int deep = 2000, wide = 20000;
  o[3] = "<< /First 100 0 R >>";
  for (int i = 0; i < deep; ++i) {
    o[100 + i] = "<< /Title (d) /First " + std::to_string(101 + i) + " 0 R" + (i == 0 ? " /Next 5000 0 R" : "") + " >>";
  }
  for (int i = 0; i < wide; ++i) {
    o[5000 + i] = "<< /Title (w) /Next " + std::to_string(5001 + i) + " 0 R >>";
  }
  Built b(o, 1);
  OutlineItem* top = b.h->getOutlineRoot();
  int depth = 0;
  for (OutlineItem* it = top; it != nullptr; it = it->first) ++depth;
  EXPECT_EQ(depth, OutlineItem::kMaxDepth);
  int n = 0;
  for (OutlineItem* it = top; it != nullptr; it = it->nextSibling) ++n;
  EXPECT_EQ(n, 1 + wide);
}

TEST(Outlines, NewOutlineInADocumentWithout) {
  Built b({{1, "<< /Type /Catalog /Pages 2 0 R >>"}});
  EXPECT_EQ(b.h->getOutlineRoot(), nullptr);
  const std::vector<uint16_t> title = navtest::u16("First");
  EXPECT_EQ(b.h->insertOutline(title.data(), 42, 0), 0);  // no such page
  ASSERT_EQ(b.h->insertOutline(title.data(), 3, fixedFromInt(100)), 1);
  const PdfObject* outlines = dictFind(b.h->catalog.dict, "Outlines");
  ASSERT_NE(outlines, nullptr);
  ASSERT_EQ(outlines->kind, KIND_REF);
  PdfObject d;
  b.h->core.getIndirectObject(&d, outlines->objNum, outlines->gen);
  ASSERT_EQ(d.kind, KIND_DICT);
  EXPECT_EQ(dictFind(d.dict, "Count")->intValue, 1);
  const PdfObject* first = dictFind(d.dict, "First");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->objNum, dictFind(d.dict, "Last")->objNum);
  clearValue(&d);
  PdfObject catalog;
  b.h->core.getIndirectObject(&catalog, 1, 0);
  ASSERT_EQ(catalog.kind, KIND_DICT);
  EXPECT_NE(dictFind(catalog.dict, "Outlines"), nullptr);  // stored
  clearValue(&catalog);
  OutlineItem* item = b.h->getOutlineRoot();
  ASSERT_NE(item, nullptr);
  Fixed26 pos = 0;
  EXPECT_EQ(b.h->getOutlineDest(item, &pos), 3);
  EXPECT_EQ(pos, fixedFromInt(100));
  // Removing the only item removes First and Last.
  EXPECT_EQ(b.h->removeOutline(item), 1);
  b.h->core.getIndirectObject(&d, outlines->objNum, outlines->gen);
  EXPECT_EQ(dictFind(d.dict, "First"), nullptr);
  EXPECT_EQ(dictFind(d.dict, "Last"), nullptr);
  EXPECT_EQ(dictFind(d.dict, "Count")->intValue, 0);
  clearValue(&d);
}

TEST(Outlines, EditsSavedAreReadBackConsistent) {
  navtest::EditableCopy copy(fixturePath("navigation/navigation.pdf"), "edited.pdf");
  ASSERT_TRUE(copy.ok());
  DocHandle* h = copy.handle;
  const std::string path = copy.path;
  OutlineItem* root = h->getOutlineRoot();
  const auto t = [](const char* s) { return navtest::u16(s); };
  ASSERT_EQ(h->insertOutline(t("New first").data(), 0, fixedFromInt(700)), 1);
  ASSERT_EQ(h->addOutlineChild(find(root, "Section 1.1"), t("Child of 1.1").data(), 1, 0), 1);
  // Below a closed item: its count grows, the counts above it do not.
  ASSERT_EQ(h->addOutlineChild(find(root, "Section 1.2 closed"), t("Hidden child").data(), 2, 0), 1);
  ASSERT_EQ(h->addOutlineNext(find(root, "Chapter 1"), t("After chapter 1").data(), 4, 0), 1);
  ASSERT_EQ(h->addOutlineNext(find(root, "Last page"), t("Very last").data(), 5, 0), 1);
  ASSERT_EQ(h->removeOutline(find(root, "Web link")), 1);
  ASSERT_EQ(h->removeOutline(find(root, "Deep item")), 1);
  ASSERT_EQ(h->setOutlineTitle(find(root, "Section 1.1"), t("Section one-one").data()), 1);
  // 7 visible at first; 4 insertions are visible, 1 removal; the child
  // added below the closed item and the one removed there are not.
  EXPECT_EQ(h->outlines->count, 10);
  const std::string expected = ourLines(h);
  ASSERT_TRUE(copy.saveAndClose());
  std::string check;
  if (!testsupport::haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  EXPECT_EQ(testsupport::runCommand("qpdf --check " + shellQuote(path) + " >/dev/null"), 0);
  std::string theirs;
  bool consistent = false;
  ASSERT_TRUE(oracleLines(path, &theirs, &consistent));
  EXPECT_TRUE(consistent) << theirs;
  // qpdf's structure and pages equal the edited tree (qpdf gives no page
  // for the two items without a page of their own).
  std::string withoutPages = expected;
  for (const char* title : {"Chapter 2 by name\t1\t5", "Last page\t1\t6"}) {
    const size_t at = withoutPages.find(title);
    ASSERT_NE(at, std::string::npos);
    withoutPages[at + std::string(title).size() - 1] = '-';
  }
  EXPECT_EQ(theirs, withoutPages);
  DocumentFile again;
  ASSERT_EQ(again.open(path.c_str()), OPEN_CODE_OK);
  EXPECT_EQ(ourLines(again.handle), expected);
}

}  // namespace
