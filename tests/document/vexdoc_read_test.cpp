// vexdoc's reading commands on encrypted files: pages opens with the
// security options every other command takes, and stream --raw decrypts
// through the document's own stream decryption (crypt filters and a Metadata
// stream left in the clear), byte for byte what qpdf gives. What the commands
// answer for input that is odd but valid, and fonts on Type 3 fonts that name
// each other lists them as pdffonts does and ends cleanly.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

using namespace vex;
using namespace testsupport;

namespace {

class VexdocRead : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  }
  int run(const std::string& args, std::string* out) {
    return runCommand(shellQuote(vexdocTool()) + " " + args + " 2>/dev/null", out);
  }
};

}  // namespace

TEST_F(VexdocRead, PagesTakesThePassword) {
  const std::string aes = shellQuote(fixturePath("security/password/r4-aes-128.pdf"));
  const std::string emptyUser = shellQuote(fixturePath("security/password/r6-aes-256-empty-user.pdf"));
  const std::string want = "page 1 size 100 100 rotate 0 media 0 0 100 100 crop 0 0 100 100\n";
  std::string out;
  EXPECT_NE(run("pages " + aes, &out), 0);
  EXPECT_EQ(run("pages " + aes + " --password user", &out), 0);
  EXPECT_EQ(out, want);
  EXPECT_EQ(run("pages --password owner " + aes, &out), 0);
  EXPECT_EQ(out, want);
  EXPECT_EQ(run("pages " + emptyUser, &out), 0);  // the empty user password
  EXPECT_EQ(out, want);
  EXPECT_NE(run("pages " + aes + " --password wrong", &out), 0);
}

TEST_F(VexdocRead, RawStreamsDecryptAsTheDocumentDoes) {
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  const std::string file = shellQuote(fixturePath("document/aes128-clear-metadata.pdf"));
  // Object 2 is the Metadata stream (in the clear), 5 the page's content.
  for (int num : {2, 5}) {
    std::string ours, theirs;
    ASSERT_EQ(run("stream " + file + " " + std::to_string(num) + " --raw --password user", &ours), 0) << num;
    ASSERT_EQ(runCommand("qpdf --password=user --show-object=" + std::to_string(num) + " --raw-stream-data " + file,
                         &theirs),
              0);
    EXPECT_FALSE(ours.empty()) << num;
    EXPECT_TRUE(ours == theirs) << "object " << num;
  }
}

// A page whose MediaBox is past the largest side a page size can hold gives
// one size everywhere (the size line and the boxes), not a wrapped one;
// empty streams decode to nothing; a crop that would empty the box says so
// rather than that the page is missing.
TEST_F(VexdocRead, OddButValidInputGetsStraightAnswers) {
  const std::string file = shellQuote(fixturePath("pages/odd_answers.pdf"));
  std::string out;
  ASSERT_EQ(run("pages " + file, &out), 0);
  EXPECT_EQ(out,
            "page 1 size 612 21474836 rotate 0 media 0 0 612 21474836 crop 0 0 612 21474836\n"
            "page 2 size 612 792 rotate 0 media 0 0 612 792 crop 0 0 612 792\n");
  for (const char* num : {"6", "7"}) {  // Length 0, plain and FlateDecode
    out = "x";
    EXPECT_EQ(run("stream " + file + " " + num, &out), 0) << num;
    EXPECT_EQ(out, "") << num;
  }

  const std::string dest = scratchDir() + "/odd_crop.pdf";
  std::string err;
  EXPECT_NE(runCommand(shellQuote(vexdocTool()) + " edit " + file + " " + shellQuote(dest) +
                           " --crop 2:0,0,0,-792 2>&1 >/dev/null",
                       &err),
            0);
  EXPECT_NE(err.find("cannot crop page 2"), std::string::npos) << err;
  EXPECT_EQ(err.find("no page"), std::string::npos) << err;
  EXPECT_NE(runCommand(shellQuote(vexdocTool()) + " edit " + file + " " + shellQuote(dest) +
                           " --crop 3:0,0,0,-10 2>&1 >/dev/null",
                       &err),
            0);
  EXPECT_NE(err.find("no page 3"), std::string::npos) << err;
}

// Type 3 fonts whose resources name each other, each page naming one or
// (page 4) both: the listing is pdffonts's, and closing the document after
// it is clean. With both fonts named, the second one given back took the
// first with it and left a cache entry of it behind: the close read the
// freed font (ASan heap-use-after-free in freeFontCycles, a SIGSEGV in
// Release) and nothing was printed.
TEST_F(VexdocRead, FontsOfType3FontsNamingEachOtherListAsPdffonts) {
  if (!haveTool("pdffonts")) GTEST_SKIP() << "pdffonts missing";
  const std::string file = shellQuote(fixturePath("render/type3_cycles.pdf"));
  for (const std::string pages : {"", " --page 1", " --page 4"}) {
    std::string ours, theirs;
    EXPECT_EQ(run("fonts " + file + pages, &ours), 0) << pages;
    const std::string range = pages.empty() ? "" : " -f " + pages.substr(8) + " -l " + pages.substr(8);
    ASSERT_EQ(runCommand("pdffonts" + range + " " + file, &theirs), 0);
    EXPECT_EQ(ours, theirs) << pages;
  }
}
