// The character extractor against independent readers on prose made by
// reportlab, cairo and pdfTeX: its text against pdftotext -raw (characters
// and word splits) and its glyph boxes against the character quads of
// mutool draw -F stext.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "test_support.h"
#include "text_fixture.h"

namespace vex {

namespace {

using texttest::extractPage;

// The page count bounds a loop over zero-based indexes, so it must not exceed the pages the file
// has.
struct Fixture {
  const char* file;  // below tests/fixtures/
  int32_t pages;
};

const Fixture kFixtures[] = {
    {"text/rl_prose.pdf", 1},
    {"text/cairo_prose.pdf", 1},
    {"text/tex_prose.pdf", 1},
    {"render/content/cairo_text.pdf", 1},
    {"render/content/tex_long.pdf", 2},
};

std::string compareScript() { return testsupport::fixturePath("text/compare_text.py"); }

// Python is started with an empty program just to see that it runs, by the same absolute path that
// compare uses.
bool haveOracles() {
  return testsupport::haveTool("pdftotext") && testsupport::haveTool("mutool") &&
         testsupport::runCommand("/usr/bin/python3 -c 1") == 0;
}

// Runs the comparison script; its one line of output.
std::string compare(const char* mode, const std::string& ours, const std::string& pdf, int32_t page) {
  std::string out;
  // The exit status is not looked at: a script that fails without printing its result line is
  // caught by the callers' sscanf check. The page goes up by one because extractPage counts from 0
  // and the script is given numbers from 1.
  testsupport::runCommand("/usr/bin/python3 " + testsupport::shellQuote(compareScript()) + " " + mode + " " +
                              testsupport::shellQuote(ours) + " " + testsupport::shellQuote(pdf) + " " +
                              std::to_string(page + 1),
                          &out);
  return out;
}

TEST(ExtractOracle, TextAgreesWithPdftotext) {
  if (!haveOracles()) GTEST_SKIP() << "pdftotext, mutool or python3 missing";
  for (const Fixture& f : kFixtures) {
    const std::string pdf = testsupport::fixturePath(f.file);
    for (int32_t p = 0; p < f.pages; ++p) {
      SCOPED_TRACE(std::string(f.file) + " page " + std::to_string(p + 1));
      texttest::Extraction e = extractPage(pdf, p);
      ASSERT_EQ(e.result, 0);
      // Each page overwrites the same scratch file, so compare must run before the next page is
      // extracted.
      const std::string ours = testsupport::scratchDir() + "/ours.txt";
      ASSERT_TRUE(testsupport::writeFile(ours, e.text()));
      double chars = 0, words = 0;
      const std::string line = compare("words", ours, pdf, p);
      // Both numbers must parse, otherwise the zeros set above would be compared as if measured.
      // The raw line is printed on failure to show what the script said.
      ASSERT_EQ(std::sscanf(line.c_str(), "chars %lf words %lf", &chars, &words), 2) << line;
      EXPECT_GE(chars, 0.995) << e.text();
      EXPECT_GE(words, 0.98) << e.text();
    }
  }
}

// Follows the same path as the text test, but hands over the glyph boxes as a table and gets back
// counts instead of ratios.
TEST(ExtractOracle, BoxesAgreeWithMutoolQuads) {
  if (!haveOracles()) GTEST_SKIP() << "pdftotext, mutool or python3 missing";
  for (const Fixture& f : kFixtures) {
    const std::string pdf = testsupport::fixturePath(f.file);
    for (int32_t p = 0; p < f.pages; ++p) {
      SCOPED_TRACE(std::string(f.file) + " page " + std::to_string(p + 1));
      texttest::Extraction e = extractPage(pdf, p);
      ASSERT_EQ(e.result, 0);
      const std::string ours = testsupport::scratchDir() + "/ours.tsv";
      ASSERT_TRUE(testsupport::writeFile(ours, e.boxesTsv()));
      int matched = 0, total = 0, xbad = 0, ybad = 0;
      const std::string line = compare("quads", ours, pdf, p);
      ASSERT_EQ(std::sscanf(line.c_str(), "matched %d of %d xbad %d ybad %d", &matched, &total, &xbad, &ybad), 4)
          << line;
      // Integer form of a 99 percent bound: of 1000 characters 990 must match, since 989 gives
      // 98900 against 99000. Below 100 characters not one may be missed.
      EXPECT_GE(matched * 100, total * 99) << line;
      // No share is allowed here: a single box counted as off in x or y fails the page.
      EXPECT_EQ(xbad, 0) << line;
      EXPECT_EQ(ybad, 0) << line;
    }
  }
}

}  // namespace

}  // namespace vex
