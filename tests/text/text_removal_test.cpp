// Removing characters through the character extractor: the rebuilt text of
// Tj, TJ and the quote operators for ranges of record indices (runs inside,
// at the start and at the end of strings, spacing, TJ numbers and empty
// strings, Type 3 and vertical text, separator records), and pages written
// back with the rebuilt content, read by pdftotext: the removed words are
// gone and the kept ones stay where they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "render/content/compiled_content.h"
#include "test_support.h"
#include "text/extract/rebuilt_content.h"
#include "text/extract/text_removal.h"
#include "text_fixture.h"

namespace vex {

namespace {

using texttest::writePagePdf;

const char* const kHelvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

// The rebuilt content of a page showing `content` (text between BT and ET
// at 10 pt Helvetica unless the content sets its own).
std::string rebuilt(const std::string& name, const std::string& content, const std::vector<RemoveRange>& ranges,
                    const char* resources = kHelvetica, const std::vector<std::string>& extra = {}) {
  std::string out;
  const std::string path = writePagePdf(name, content, resources, extra);
  EXPECT_EQ(texttest::removeText(path, 0, ranges, &out), Status::ok);
  return out;
}

// The line of the content that holds the operator `op`.
std::string lineWith(const std::string& content, const std::string& op) {
  size_t at = 0;
  while (at < content.size()) {
    size_t end = content.find('\n', at);
    if (end == std::string::npos) end = content.size();
    const std::string line = content.substr(at, end - at);
    if (line.size() >= op.size() && line.compare(line.size() - op.size(), op.size(), op) == 0) return line;
    at = end + 1;
  }
  return "";
}

TEST(TextRemoval, RebuiltOperations) {
  // Helvetica at 10 pt: A and B are 667/1000 wide, C 722, the space 278.
  struct Case {
    const char* shown;  // between "BT /F1 10 Tf 50 300 Td" and "ET"
    std::vector<RemoveRange> ranges;
    const char* op;      // the operator ending the line to check
    const char* expect;  // that line
  };
  const Case cases[] = {
      {"(ABC) Tj", {{1, 1}}, "TJ", "() Tj [<41> -667 <43>] TJ"},
      {"(ABC) Tj", {{0, 0}}, "TJ", "() Tj [-667 <4243>] TJ"},          // a run at the start: its number first
      {"(ABC) Tj", {{2, 2}}, "TJ", "() Tj [<4142> -722] TJ"},          // a run at the end: its number last
      {"(ABC) Tj", {{0, 2}}, "TJ", "() Tj [-2056] TJ"},
      {"(ABC) Tj", {}, "Tj", "<414243> Tj"},                           // no ranges: no attachment
      {"(ABC) Tj", {{5, 9}}, "Tj", "<414243> Tj"},                     // nothing shown in the range
      {"[(AB) -500 (C)] TJ", {{1, 1}}, "TJ", "[] TJ [<41> -667 -500 <43>] TJ"},
      {"[(AB) (C)] TJ", {{1, 2}}, "TJ", "[] TJ [<41> -667 -722] TJ"},  // runs end with their string
      // Reals rounded half up; the number's gap gives a space record at 1.
      {"[(A) -333.6 (BC)] TJ", {{2, 2}}, "TJ", "[] TJ [<41> -334 -667 <43>] TJ"},
      {"[(A) () /N (BC)] TJ", {{1, 1}}, "TJ", "[] TJ [<41> <> 0 -667 <43>] TJ"},   // empty string kept, a name is 0
      {"12 TL (ABC) '", {{1, 1}}, "TJ", "() ' [<41> -667 <43>] TJ"},
      // The double quote keeps its spacing operands; Tc 2 widens B's advance.
      {"1 2 (ABC) \"", {{1, 1}}, "TJ", "1 2 () \" [<41> -867 <43>] TJ"},
      // Word spacing belongs to the one-byte space.
      {"3 Tw (A B) Tj", {{1, 1}}, "TJ", "() Tj [<41> -578 <42>] TJ"},
      // Horizontal scaling: the numbers are in thousandths of hsize.
      {"50 Tz (ABC) Tj", {{1, 1}}, "TJ", "() Tj [<41> -667 <43>] TJ"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string out =
        rebuilt("rm" + std::to_string(i++) + ".pdf", std::string("BT /F1 10 Tf 50 300 Td ") + c.shown + " ET", c.ranges);
    EXPECT_EQ(lineWith(out, c.op), c.expect) << out;
  }
}

TEST(TextRemoval, RangesCountSeparatorsAndSpanOperations) {
  // Records: A, the space record of the word gap, B.
  const std::string twoWords = "BT /F1 10 Tf 50 300 Td (A) Tj 20 0 Td (B) Tj ET";
  std::string out = rebuilt("sep0.pdf", twoWords, {{2, 2}});
  EXPECT_NE(out.find("<41> Tj\n"), std::string::npos) << out;
  EXPECT_NE(out.find("() Tj [-667] TJ\n"), std::string::npos) << out;
  // The space record stands for no shown character: nothing is rebuilt.
  out = rebuilt("sep1.pdf", twoWords, {{1, 1}});
  EXPECT_EQ(out.find("TJ"), std::string::npos) << out;
  // One range over the end of one operation and the start of the next.
  out = rebuilt("span.pdf", "BT /F1 10 Tf 50 300 Td (AB) Tj (CD) Tj ET", {{1, 2}});
  EXPECT_NE(out.find("() Tj [<41> -667] TJ\n() Tj [-722 <44>] TJ\n"), std::string::npos) << out;
  // Two ranges in one string.
  out = rebuilt("two.pdf", "BT /F1 10 Tf 50 300 Td (ABCAB) Tj ET", {{0, 0}, {2, 3}});
  EXPECT_EQ(lineWith(out, "TJ"), "() Tj [-667 <42> -1389 <42>] TJ") << out;
}

TEST(TextRemoval, Type3TextTakesTheSamePath) {
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def "
      "1 begincodespacerange <00> <FF> endcodespacerange 2 beginbfchar <01> <0048> <02> <0069> endbfchar "
      "endcmap CMapName currentdict /CMap defineresource pop end end";
  const std::string font =
      "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 -200 1000 800] "
      "/CharProcs << /a 6 0 R >> /Encoding << /Differences [1 /a /a] >> /FirstChar 1 /LastChar 2 "
      "/Widths [600 400] /Resources << >> /ToUnicode 7 0 R >>";
  const std::vector<std::string> extra = {font, texttest::streamObject("600 0 0 -200 600 800 d1"),
                                          texttest::streamObject(cmap)};
  const char* res = "<< /Font << /F1 5 0 R >> >>";
  std::string out = rebuilt("t3rm.pdf", "BT /F1 10 Tf 50 300 Td <010201> Tj ET", {{1, 1}}, res, extra);
  EXPECT_EQ(lineWith(out, "TJ"), "() Tj [<01> -400 <01>] TJ") << out;
  // In a Type 3 array the number starts a word again: the space record is
  // index 2, so index 3 is the first glyph of the second string.
  out = rebuilt("t3rm2.pdf", "BT /F1 10 Tf 50 300 Td [<0102> -3000 <0201>] TJ ET", {{3, 3}}, res, extra);
  EXPECT_EQ(lineWith(out, "TJ"), "[] TJ [<0102> -3000 -400 <01>] TJ") << out;
}

TEST(TextRemoval, VerticalTextStepsAlongY) {
  // Identity-V: each glyph moves the position down by the font size (the
  // default vertical advance), so a removed glyph becomes +1000.
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def "
      "1 begincodespacerange <0000> <FFFF> endcodespacerange 3 beginbfchar <0001> <0041> <0002> <0042> "
      "<0003> <0043> endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
  const std::vector<std::string> extra = {
      "<< /Type /Font /Subtype /Type0 /BaseFont /V /Encoding /Identity-V /DescendantFonts [6 0 R] "
      "/ToUnicode 7 0 R >>",
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /V /CIDSystemInfo << /Registry (Adobe) /Ordering "
      "(Identity) /Supplement 0 >> /DW 1000 >>",
      texttest::streamObject(cmap)};
  const char* res = "<< /Font << /F1 5 0 R >> >>";
  const std::string shown = "BT /F1 10 Tf 50 300 Td <000100020003> Tj ET";
  ASSERT_EQ(texttest::extractPage(writePagePdf("vert.pdf", shown, res, extra), 0).text(), "ABC");
  EXPECT_EQ(lineWith(rebuilt("vrm.pdf", shown, {{1, 1}}, res, extra), "TJ"), "() Tj [<0001> 1000 <0003>] TJ");
  EXPECT_EQ(lineWith(rebuilt("vrm2.pdf", "BT /F1 10 Tf 50 300 Td [<0001> 500 <00020003>] TJ ET", {{2, 2}}, res, extra),
                     "TJ"),
            "[] TJ [<0001> 500 <0002> 1000] TJ");
}

TEST(TextRemoval, AttachmentsBelongToTheContent) {
  // The compiled content owns what hangs on its tokens: a second attachment
  // replaces the first, and one for a token of another chunk is refused.
  CompiledContent content;
  content.firstOperators = content.lastOperators = newOperatorChunk(kChunkSlots);
  ASSERT_NE(content.firstOperators, nullptr);
  content.firstOperators->count = 2;
  OperatorChunk* other = newOperatorChunk(1);
  ASSERT_NE(other, nullptr);
  attachToToken(content.firstOperators, &content.firstOperators->tokens[1], new RebuiltText());
  attachToToken(content.firstOperators, &content.firstOperators->tokens[1], new RebuiltText());
  attachToToken(content.firstOperators, &other->tokens[0], new RebuiltText());
  memFree(other);
  attachToToken(content.firstOperators, &content.firstOperators->tokens[2], new RebuiltText());  // past count
  EXPECT_EQ(content.firstOperators->hasAttachments, 1);
  EXPECT_EQ(content.firstOperators->tokens[0].attachment, nullptr);
  EXPECT_NE(content.firstOperators->tokens[1].attachment, nullptr);
  EXPECT_EQ(content.firstOperators->tokens[2].attachment, nullptr);
  dropAttachments(&content);
  EXPECT_EQ(content.firstOperators->tokens[1].attachment, nullptr);
  attachToToken(content.firstOperators, &content.firstOperators->tokens[0], new RebuiltText());
  freeCompiledContent(&content);  // the leak checker sees the last one go
}

// The words of pdftotext -bbox: (word, xMin) in order.
std::vector<std::pair<std::string, double>> wordBoxes(const std::string& pdf) {
  std::string xml;
  EXPECT_EQ(testsupport::runCommand("pdftotext -bbox " + testsupport::shellQuote(pdf) + " - 2>/dev/null", &xml), 0);
  std::vector<std::pair<std::string, double>> words;
  size_t at = 0;
  while ((at = xml.find("<word xMin=\"", at)) != std::string::npos) {
    const double x = std::stod(xml.substr(at + 12));
    const size_t open = xml.find('>', at);
    const size_t close = xml.find("</word>", open);
    if (open == std::string::npos || close == std::string::npos) break;
    words.emplace_back(xml.substr(open + 1, close - open - 1), x);
    at = close;
  }
  return words;
}

TEST(TextRemoval, PdftotextReadsTheRebuiltPage) {
  if (!testsupport::haveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  const std::string content =
      "BT /F1 12 Tf 40 300 Td 14 TL (Keep this secret word here) Tj T* 0.5 Tc [(and) -250 (this) -250 (too)] TJ "
      "2 1 (last line gone) \" ET";
  const std::string before = writePagePdf("oracle_before.pdf", content, kHelvetica);
  // Records: "Keep this secret word here" 0-25, break 26-27, "and this too"
  // 28-39 (the TJ gaps give space records), break 40-41, "last line gone" 42-55.
  const texttest::Extraction e = texttest::extractPage(before, 0);
  ASSERT_EQ(e.text(), "Keep this secret word here\nand this too\nlast line gone");
  std::string out;
  ASSERT_EQ(texttest::removeText(before, 0, {{10, 16}, {32, 36}, {47, 51}}, &out), Status::ok);
  const std::string after = writePagePdf("oracle_after.pdf", out, kHelvetica);

  const auto was = wordBoxes(before);
  const auto now = wordBoxes(after);
  std::vector<std::string> words;
  for (const auto& w : now) words.push_back(w.first);
  EXPECT_EQ(words, (std::vector<std::string>{"Keep", "this", "word", "here", "and", "too", "last", "gone"})) << out;
  // Every kept word starts where it started before.
  for (const auto& w : now) {
    bool found = false;
    for (const auto& v : was)
      if (v.first == w.first && std::abs(v.second - w.second) < 0.01) found = true;
    EXPECT_TRUE(found) << w.first << " at " << w.second << "\n" << out;
  }
}

TEST(TextRemoval, ProseOfThreeProducersKeepsItsPlaces) {
  // reportlab (Tj per line), cairo (TJ of glyph codes) and pdfTeX (TJ with
  // kerning, Type 1 with ligatures): three words go with the space after
  // them; pdftotext reads the page written back with its other words where
  // they were.
  if (!testsupport::haveTool("pdftotext") || testsupport::runCommand("/usr/bin/python3 -c 'import pikepdf'") != 0)
    GTEST_SKIP() << "pdftotext or pikepdf missing";
  const char* const gone[] = {"brown", "jugs,", "liquor"};
  for (const char* file : {"text/rl_prose.pdf", "text/cairo_prose.pdf", "text/tex_prose.pdf"}) {
    SCOPED_TRACE(file);
    const std::string before = testsupport::fixturePath(file);
    const texttest::Extraction e = texttest::extractPage(before, 0);
    ASSERT_EQ(e.result, 0);
    // One character per record, so string offsets are record indices.
    std::string units;
    for (const CharRecord& r : e.records) units += r.unicode < 0x80 ? static_cast<char>(r.unicode) : '?';
    std::vector<RemoveRange> ranges;
    for (const char* w : gone) {
      const size_t at = units.find(std::string(" ") + w + " ");
      ASSERT_NE(at, std::string::npos) << w;
      ranges.push_back({static_cast<int32_t>(at + 1), static_cast<int32_t>(at + 1 + std::strlen(w))});
    }
    std::string out;
    ASSERT_EQ(texttest::removeText(before, 0, ranges, &out), Status::ok);
    const std::string content = testsupport::scratchDir() + "/rebuilt.txt";
    const std::string after = testsupport::scratchDir() + "/rebuilt.pdf";
    ASSERT_TRUE(testsupport::writeFile(content, out));
    ASSERT_EQ(testsupport::runCommand("/usr/bin/python3 " +
                                      testsupport::shellQuote(testsupport::fixturePath("text/replace_contents.py")) +
                                      " " + testsupport::shellQuote(before) + " " + testsupport::shellQuote(after) +
                                      " 1 " + testsupport::shellQuote(content)),
              0);
    auto expected = wordBoxes(before);
    for (const char* w : gone) {
      for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i].first == w) {
          expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
    }
    const auto now = wordBoxes(after);
    ASSERT_EQ(now.size(), expected.size());
    for (size_t i = 0; i < now.size(); ++i) {
      EXPECT_EQ(now[i].first, expected[i].first);
      EXPECT_NEAR(now[i].second, expected[i].second, 0.01) << now[i].first;
    }
  }
}

}  // namespace

}  // namespace vex
