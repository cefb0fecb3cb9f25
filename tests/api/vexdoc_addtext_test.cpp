// vexdoc addtext end to end: text in Latin, Hebrew and Arabic written on a
// page in a new embedded DejaVu Sans, saved as an incremental update and
// read back by qpdf, pdffonts and pdftotext; a second run on the first's
// output; and the refusals (bad page, unknown font, unwritable output).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "writer_test_support.h"

namespace vex {
namespace {

using testsupport::fixturePath;
using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::scratchDir;
using testsupport::shellQuote;
using testsupport::vexdocTool;

// Read just to decide whether to skip. The tool is given the family name, not this path, and has
// to find the font itself.
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Returns the tool's exit status. Standard error is merged into the output, so messages also
// receives the error text the refusal test looks for. The page goes in unquoted and must be a
// plain word, while paths, font and text are quoted for the shell.
int addtext(const std::string& in, const std::string& out, const std::string& page, const std::string& font,
            const std::string& text, std::string* messages = nullptr) {
  return runCommand(shellQuote(vexdocTool()) + " addtext " + shellQuote(in) + " " + shellQuote(out) + " --page " +
                        page + " --x 20 --y 150 --size 14 --font " + shellQuote(font) + " " + shellQuote(text) +
                        " 2>&1",
                    messages);
}

// True when the file can be opened for reading, which is a little stricter than being present.
bool exists(const std::string& path) { return std::ifstream(path).good(); }

// A skip raised in SetUp keeps the test body from running, so the tests below can use the tools
// and the font without checking again.
class VexdocAddText : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
    for (const char* tool : {"qpdf", "pdftotext", "pdffonts"})
      if (!haveTool(tool)) GTEST_SKIP() << tool << " missing";
    if (!exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans missing";
  }
};

TEST_F(VexdocAddText, LatinHebrewArabicComeBack) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<const char*> words;
  };
  // The Latin text holds the single character U+FB01, the fi ligature, written as its three UTF-8
  // bytes. Its expected words leave that character out and look for the "sh" after it, so the case
  // passes whether pdftotext returns the ligature or two letters. The Hebrew and Arabic words are
  // expected in the same letter order as they were typed.
  const Case cases[] = {
      {"latin", "office \xEF\xAC\x81sh and more", {"office", "sh", "and", "more"}},
      {"hebrew", "שלום עולם", {"שלום", "עולם"}},
      {"arabic", "مرحبا بكم", {"مرحبا", "بكم"}},
  };
  const std::string in = fixturePath("writer/text-classic.pdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = scratchDir() + "/addtext-" + c.name + ".pdf";
    std::string messages;
    ASSERT_EQ(addtext(in, out, "1", "DejaVu Sans", c.text, &messages), 0) << messages;
    EXPECT_TRUE(writertest::qpdfCheck(out));
    EXPECT_TRUE(writertest::samePrefix(in, out));
    const std::string text = writertest::pdfText(out);
    for (const char* w : c.words) EXPECT_NE(text.find(w), std::string::npos) << w << " in\n" << text;
    // Compares the first 20 bytes of the extracted text, enough to show that the original content
    // still comes first and unchanged.
    EXPECT_EQ(writertest::pdfText(in).substr(0, 20), text.substr(0, 20)) << "the page's own text stays";
    std::string fonts;
    runCommand("pdffonts " + shellQuote(out), &fonts);
    const size_t row = fonts.find("VXFONT+DejaVu Sans");
    ASSERT_NE(row, std::string::npos) << fonts;
    // Cuts the row from the font name to the end of its line, so that the checks below can't match
    // another font's row. Without a final newline the length is huge and substr stops at the end
    // of the string.
    const std::string line = fonts.substr(row, fonts.find('\n', row) - row);
    // Type, encoding, embedded, subset, ToUnicode.
    EXPECT_NE(line.find("CID TrueType"), std::string::npos) << line;
    EXPECT_NE(line.find("Identity-H"), std::string::npos) << line;
    EXPECT_NE(line.find("yes yes yes"), std::string::npos) << line;
  }
}

TEST_F(VexdocAddText, SecondRunOnTheFirstsOutput) {
  const std::string in = fixturePath("writer/text-classic.pdf");
  const std::string once = scratchDir() + "/addtext-once.pdf", twice = scratchDir() + "/addtext-twice.pdf";
  ASSERT_EQ(addtext(in, once, "1", "DejaVu Sans", "First line"), 0);
  // The second run takes the first one's output and writes to page 2, so finding both strings at
  // the end shows that the later update kept the earlier one.
  ASSERT_EQ(addtext(once, twice, "2", "DejaVu Sans", "Second page"), 0);
  EXPECT_TRUE(writertest::qpdfCheck(once));
  EXPECT_TRUE(writertest::qpdfCheck(twice));
  EXPECT_TRUE(writertest::samePrefix(once, twice));
  // Each run appends one update with its own end-of-file marker, so two runs add two to the
  // fixture's count.
  EXPECT_EQ(writertest::countEofMarkers(twice), writertest::countEofMarkers(in) + 2);
  const std::string text = writertest::pdfText(twice);
  EXPECT_NE(text.find("First line"), std::string::npos) << text;
  EXPECT_NE(text.find("Second page"), std::string::npos) << text;
}

TEST_F(VexdocAddText, RefusalsExitNonZeroWithAMessage) {
  const std::string in = fixturePath("writer/text-classic.pdf");
  struct Case {
    const char* name;
    std::string out, page, font;
    const char* message;
  };
  const std::string scratch = scratchDir();
  // Each row spoils one argument and keeps the rest valid, so the message can be tied to that
  // cause. Page 9 and page 0 expect different wording: one is a number with no page behind it, the
  // other is not a valid page number. The last output lies in a folder that is not there.
  const Case cases[] = {
      {"page past the end", scratch + "/addtext-bad-page.pdf", "9", "DejaVu Sans", "does not exist"},
      {"page 0", scratch + "/addtext-page0.pdf", "0", "DejaVu Sans", "page number"},
      {"unknown font", scratch + "/addtext-bad-font.pdf", "1", "No Such Font Family", "not found"},
      {"output cannot be written", scratch + "/no/such/dir/out.pdf", "1", "DejaVu Sans", "cannot"},
  };
  for (const Case& c : cases) {
    std::string messages;
    EXPECT_NE(addtext(in, c.out, c.page, c.font, "text", &messages), 0) << c.name;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.name << ": " << messages;
    // Every case has its own output name, so a file found here can't come from another row.
    EXPECT_FALSE(exists(c.out)) << c.name << ": a failed run leaves no output";
  }
}

}  // namespace
}  // namespace vex
