// Annotation import: export data parsed from exactly the bytes given (each
// case in a heap block of its own size, so that ASan catches a read past
// it), refusals, the re-anchoring on rotated and unrotated pages (pikepdf and
// the upright oracle), two imports of the same data and a page not loaded.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "annot_edit_doc.h"
#include "annot_entries_oracle.h"
#include "editing/annot_import.h"
#include "editing/page_annots.h"

namespace vex {
namespace {

using namespace annotedit;
using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::shellQuote;

// The data in a block of exactly its size.
struct ExactBytes {
  // An empty string still gets a one-byte block while size stays 0, so the empty case hands the
  // parser a real pointer and a length of nothing.
  explicit ExactBytes(const std::string& s) : size(s.size()), bytes(new uint8_t[s.size() ? s.size() : 1]) {
    // Only the characters are copied, not the string's closing null: a parser that looked for a
    // terminator instead of obeying the length would run off the block.
    std::memcpy(bytes.get(), s.data(), s.size());
  }
  size_t size;
  std::unique_ptr<uint8_t[]> bytes;
};

// Gives the output of a command split into lines. A command that fails gives an empty vector, so
// callers notice it through the number of lines they expected.
std::vector<std::string> runLines(const std::string& command) {
  std::string out;
  std::vector<std::string> lines;
  if (runCommand(command, &out) != 0) return lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Parsing and importing are judged separately: a dictionary can be well formed and still be
// refused by the import, as when its Subtype is a string, a number or an array instead of a name.
// All cases run on one page, so a refused one must leave no trace for the next.
TEST(AnnotImport, ParsesOnlyTheBytesGivenAndRefusesWithoutASubtypeName) {
  struct Case {
    const char* data;
    bool parses;
    bool imports;
  };
  const Case cases[] = {
      {"", false, false},
      {"<", false, false},
      {" <</Subtype/Square>>", false, false},
      {"/Subtype/Square>>", false, false},
      {"<<", false, false},
      {"<<>>", true, false},
      {"<</Type/Annot>>", true, false},
      {"<</Subtype(Square)>>", true, false},
      {"<</Subtype<537175617265>>>", true, false},
      {"<</Subtype 5>>", true, false},
      {"<</Subtype[/Square]>>", true, false},
      {"<</Subtype/Square>>", true, true},
      {"<</Subtype/Square>> \r\n", true, true},
      {"<</Subtype/Square/C[1 0 0]/Contents(a\\)b)/X<</Y[<41>]>>%>>\n>>", true, true},
      // Cut short, or more than white space after the dictionary: refused.
      {"<</Subtype/Square", false, false},
      {"<</Subtype/Square/Rect[0 0 10", false, false},
      {"<</Subtype/Square/C[1 0", false, false},
      {"<</Subtype/Text/Contents(abc\\", false, false},
      {"<</Subtype/Text/Contents(a(b)>>", false, false},
      {"<</Subtype/Circle/IC<0", false, false},
      {"<</Subtype/Square/X<</Y<</Z[", false, false},
      {"<</Subtype/Square/Q 12 0 R/N 3.", false, false},
      {"<</Subtype/Square/S<<>>stream\r\nabc", false, false},
      {"<</Contents(a)/Subtype/Ink%comment", false, false},
      {"<</Subtype/Square/C[1 0 0>>]", false, false},
      {"<</Subtype/Square>>x", false, false},
      {"<</Subtype/Square>><</Subtype/Circle>>", false, false},
  };
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "parse.pdf"));
  PdfPage* p = d.page(0);
  // Running total of the entries the page should list. It grows only for cases that import, three
  // in this table.
  int32_t listed = p->annotCount;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    const ExactBytes data(c.data);
    PdfDict dict;
    EXPECT_EQ(parseAnnotData(data.bytes.get(), static_cast<int64_t>(data.size), &dict), c.parses);
    // A refused parse must leave the dictionary empty, even when the data broke off after several
    // complete entries.
    if (!c.parses) EXPECT_EQ(dict.count, 0);
    // Tried even after a refused parse: the dictionary is then empty, and the import must refuse
    // it for want of a Subtype.
    const ObjectRef made = importAnnot(p, &dict, rectOf(10, 10, 50, 50));
    EXPECT_EQ(made.objNum != 0, c.imports);
    if (c.imports) ++listed;
    EXPECT_EQ(p->annotCount, listed);
  }
  PdfDict none;
  // A null pointer is refused even with a length that claims ten bytes.
  EXPECT_FALSE(parseAnnotData(nullptr, 10, &none));
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
}

// A Square keeps its own entries and gets Rect, P and F 4; a Stamp on the
// Rotate 90 page gets F 20 and the caller's rectangle upright at its
// corner; the same data twice makes two objects.
TEST(AnnotImport, ReanchorsOnEveryRotation) {
  // Rect, P and F hold values that must not survive the import, while the other entries must come
  // back unchanged. That makes a replaced entry easy to tell from a copied one.
  const std::string square =
      "<</Type/Annot/Subtype/Square/Rect[1 2 3 4]/P 99 0 R/F 2/C[1 0 0]/IC[0 0.5 1]"
      "/BS<</W 3/S/D/D[2 1]>>/NM(sq)/Contents(hello)>>";
  const std::string stamp = "<</Subtype/Stamp/Name/Approved/Rect[0 0 5 5]/F 6/C[0 0 1]>>";
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "import.pdf"));
  const FixedRect at = rectOf(100, 100, 200, 150);
  // Noted while the pages are open, because the checks on the saved file need each page's rotation
  // and how many annotations stood before the imported ones.
  std::vector<int32_t> rotation, before;
  std::vector<std::vector<int32_t>> made;
  for (int32_t i = 0; i < d.pageCount(); ++i) {
    PdfPage* p = d.page(i);
    rotation.push_back(p->rotate);
    before.push_back(p->annotCount);
    std::vector<int32_t> numbers;
    // The order fixes the indexes used below: 0 is the square, 1 and 2 are the two stamps.
    for (const std::string* data : {&square, &stamp, &stamp}) {
      // Parsed afresh for each import, so nothing done to one dictionary can carry over to the
      // next.
      PdfDict dict;
      ASSERT_TRUE(parseAnnotData(reinterpret_cast<const uint8_t*>(data->data()), static_cast<int64_t>(data->size()),
                                 &dict));
      const ObjectRef ref = importAnnot(p, &dict, at);
      ASSERT_NE(ref.objNum, 0);
      numbers.push_back(ref.objNum);
    }
    EXPECT_NE(numbers[1], numbers[2]);
    EXPECT_EQ(p->annotCount, before.back() + 3);
    const std::vector<int32_t> listedNumbers = annotsNumbers(p);
    ASSERT_GE(listedNumbers.size(), 3u);
    // Imports go to the end of Annots in the order they were made, behind whatever the page
    // already listed.
    EXPECT_EQ(std::vector<int32_t>(listedNumbers.end() - 3, listedNumbers.end()), numbers);
    made.push_back(numbers);
  }
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  // The skip leaves the test here, so the checks above count even without the tool.
  if (!haveTool(kDebianPython)) GTEST_SKIP() << "no Debian python3 for pikepdf";
  for (size_t i = 0; i < rotation.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    const size_t first = static_cast<size_t>(before[i]);
    std::map<int, std::vector<std::string>> all = pageAnnotEntries(d.path, static_cast<int>(i));
    // Must hold before the lookups below, since operator[] on the map would quietly add an empty
    // entry for a missing index.
    ASSERT_EQ(all.size(), first + 3);
    const std::vector<std::string>& sq = all[static_cast<int>(first)];
    EXPECT_EQ(entryValue(sq, "objnum"), std::to_string(made[i][0]));
    EXPECT_EQ(entryValue(sq, "Subtype"), "/Square");
    EXPECT_EQ(entryValue(sq, "Type"), "/Annot");
    EXPECT_EQ(entryValue(sq, "F"), "4");
    EXPECT_EQ(entryValue(sq, "P"), "page" + std::to_string(i));
    EXPECT_EQ(entryValue(sq, "C"), "[1 0 0]");
    EXPECT_EQ(entryValue(sq, "IC"), "[0 0.5 1]");
    // The oracle prints dictionary keys in sorted order, so W, S, D in the data reads back as D,
    // S, W.
    EXPECT_EQ(entryValue(sq, "BS"), "<<D=[2 1] S=/D W=3>>");
    // Strings are compared as the hex of their bytes: "sq" is 73 71.
    EXPECT_EQ(entryValue(sq, "NM"), "(7371)");
    EXPECT_EQ(entryValue(sq, "Contents"), "(68656c6c6f)");
    EXPECT_NE(entryValue(sq, "Rect"), "[1 2 3 4]");
    for (size_t k = 1; k <= 2; ++k) {
      const std::vector<std::string>& st = all[static_cast<int>(first + k)];
      EXPECT_EQ(entryValue(st, "objnum"), std::to_string(made[i][k]));
      // 20 is 4 (Print) plus 16 (NoRotate). The stamp's own F 6 is replaced on both kinds of page.
      EXPECT_EQ(entryValue(st, "F"), rotation[i] % 360 != 0 ? "20" : "4");
      EXPECT_EQ(entryValue(st, "Name"), "/Approved");
      EXPECT_EQ(entryValue(st, "C"), "[0 0 1]");
    }
  }
  // Every NoRotate annotation here is an imported stamp: the caller's
  // rectangle, upright, on the displayed page.
  const std::vector<std::string> upright =
      runLines(std::string(kDebianPython) + " " + shellQuote(editingTestFile("annot_oracles.py")) + " upright " +
               shellQuote(d.path));
  int rotated = 0;
  // Adds 1 for each page with a real rotation. The oracle then owes two lines for each, one per
  // stamp.
  for (int32_t r : rotation) rotated += r % 360 != 0;
  ASSERT_EQ(upright.size(), static_cast<size_t>(rotated * 2));
  for (const std::string& line : upright) {
    int page = 0, obj = 0;
    double x0, y0, x1, y1;
    // All six fields must convert before the coordinates are compared, since a short line would
    // leave some of them unset.
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf", &page, &obj, &x0, &y0, &x1, &y1), 6);
    EXPECT_NEAR(x0, 100, 0.01) << line;
    EXPECT_NEAR(y0, 100, 0.01) << line;
    EXPECT_NEAR(x1, 200, 0.01) << line;
    EXPECT_NEAR(y1, 150, 0.01) << line;
  }
}

TEST(AnnotImport, ClosedPageIsListedInAnnotsOnly) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "closed.pdf"));
  PdfPage* p = d.page(5, false);
  // Counted from the Annots entry, because the page's own list is not filled while the page is not
  // loaded.
  const size_t before = annotsNumbers(p).size();
  const std::string data = "<</Subtype/Circle/C[0 1 0]>>";
  PdfDict dict;
  ASSERT_TRUE(parseAnnotData(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int64_t>(data.size()), &dict));
  EXPECT_NE(importAnnot(p, &dict, rectOf(10, 10, 60, 40)).objNum, 0);
  EXPECT_EQ(annotsNumbers(p).size(), before + 1);
  // The import must not start a partial list in memory: Annots has grown by one, yet the count
  // stays 0.
  EXPECT_EQ(p->annotCount, 0);
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
}

}  // namespace
}  // namespace vex
