// Line and word separators of the character extractor where the text does
// not run plainly left to right: words drawn again at the start of their
// line, lines turned up the page with a slant, lines that a paragraph
// section joins, and gaps beside ligatures and quotation marks. Each page's
// expected text is checked against an independent reader as well.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "text_fixture.h"

namespace vex {

namespace {

using texttest::extractPage;

// The text with every run of white space made one: a newline where the run
// holds a line break, else a space.
std::string squeezed(const std::string& text) {
  std::string out;
  char pending = 0;
  for (char ch : text) {
    if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\t') {
      if (ch == '\n' || ch == '\r' || ch == '\f') pending = '\n';
      else if (pending == 0) pending = ' ';
      continue;
    }
    if (pending != 0 && !out.empty()) out += pending;
    pending = 0;
    out += ch;
  }
  return out;
}

// The words alone, one space apart.
std::string words(const std::string& text) {
  std::string out = squeezed(text);
  for (char& ch : out)
    if (ch == '\n') ch = ' ';
  return out;
}

struct Case {
  const char* file;    // below tests/fixtures/
  const char* expect;  // squeezed text
  const char* oracle;  // command whose words must be the expected words; the file follows
};

const Case kCases[] = {
    // Drawn again at the same place, or placed back left by a TJ number: a
    // line of its own, not one word with the last.
    {"text/text_redrawn.pdf", "guest\nguest\nguest\nguest\nright\nleft", "pdftotext -raw -enc UTF-8"},
    // One glyph per text object up a slanted, turned line: one line, with
    // the word gaps measured along it.
    {"text/turned_slanted.pdf", "Turned slanted words", "mutool draw -q -F txt -o -"},
    // A paragraph or table row kept on one line: its lines join as words.
    {"text/paragraph_lines.pdf", "Title\none two three four\ncell below", "pdftotext -raw -enc UTF-8"},
    // Gaps beside a ligature, a quotation mark or a mathematical letter
    // are measured as Latin text's, not by a MissingWidth of 600.
    {"text/latin_gaps.pdf", "the flavor\nas \xE2\x80\x9C" "A\nversion, \xF0\x9D\x91\x92", "pdftotext -raw -enc UTF-8"},
};

TEST(ExtractLayout, LinesAndWordsWhereTextDoesNotRunPlainly) {
  for (const Case& c : kCases) {
    const std::string pdf = testsupport::fixturePath(c.file);
    const texttest::Extraction got = extractPage(pdf, 0);
    ASSERT_EQ(got.result, 0) << c.file;
    EXPECT_EQ(squeezed(got.text()), c.expect) << c.file;
    const std::string tool(c.oracle);
    if (!testsupport::haveTool(tool.substr(0, tool.find(' ')))) continue;
    std::string ref;
    const std::string page = tool.rfind("mutool", 0) == 0 ? " 1" : " -";
    ASSERT_EQ(testsupport::runCommand(tool + " " + testsupport::shellQuote(pdf) + page + " 2>/dev/null", &ref), 0);
    EXPECT_EQ(words(ref), words(c.expect)) << c.file;
  }
}

}  // namespace

}  // namespace vex
