// Every vexdoc command that writes OUT writes it whole or not at all: a
// refused edit leaves a file already at OUT byte for byte as it was (and no
// file where there was none), a successful one replaces it with IN plus its
// update; no temporary file stays behind either way. The refusals come
// after the document was opened, where the commands used to have copied IN
// over OUT already. (Signing with a wrong password: sign_test.cpp.)
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "writer_test_support.h"

using namespace vex;
using namespace testsupport;

namespace {

std::string q(const std::string& s) { return shellQuote(s); }

// The names in a folder but . and ..
std::vector<std::string> folderNames(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

struct OutputCase {
  const char* name;
  std::string in;
  // The arguments, IN and OUT standing for the files.
  std::string refused;
  // Also run without a file at OUT (where the command used to leave a copy
  // of IN; the others removed it).
  bool absentToo = false;
};

std::string withFiles(std::string args, const std::string& in, const std::string& out) {
  args.replace(args.find("IN"), 2, q(in));
  args.replace(args.find("OUT"), 3, q(out));
  return args;
}

class VexdocOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
    if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  }
  int vexdoc(const std::string& args) { return runCommand(q(vexdocTool()) + " " + args + " >/dev/null 2>&1"); }
};

TEST_F(VexdocOutput, RefusedEditsLeaveOutAsItWas) {
  const std::string freeText = fixturePath("annots/freetext.pdf");
  const std::string form = fixturePath("forms/widgets.pdf");
  const std::string dir = scratchDir() + "/output";
  ASSERT_EQ(runCommand("mkdir -p " + q(dir)), 0);
  // Import data that is no annotation's, and a file that is no PDF.
  const std::string junk = dir + "/junk.data", notPdf = dir + "/not.pdf";
  ASSERT_TRUE(writeFile(junk, "no dictionary here"));
  ASSERT_TRUE(writeFile(notPdf, "this is not a PDF\n"));

  const OutputCase cases[] = {
      {"annot add", freeText, "annot add IN OUT --page 99 freetext --rect 20,20,200,80"},
      {"annot remove", freeText, "annot remove IN OUT --page 1 --index 99"},
      {"annot copy", freeText, "annot copy IN OUT --page 1 --index 0 --to 99"},
      {"annot move", freeText, "annot move IN OUT --page 1 --index 99 --rect 10,10,90,90"},
      {"annot set", freeText, "annot set IN OUT --page 1 --index 99 --hide"},
      {"annot import", freeText, "annot import IN OUT --page 1 --rect 10,10,90,90 " + q(junk)},
      {"fill", form, "fill IN OUT nosuchfield=1"},
      {"flatten", freeText, "flatten IN OUT --page 1 --annot 99"},
      {"edit", freeText, "edit IN OUT --info Title=T --remove-page 99"},
      {"addtext", freeText, "addtext IN OUT --page 1 --x 20 --y 20 --size 12 --font NoSuchFace text"},
      {"save of no PDF", notPdf, "save IN OUT", true},
      {"save with a wrong password", fixturePath("writer/text-aes128.pdf"), "save IN OUT --password wrong", true},
      {"annots --save", freeText, "annots IN --page 99 --save OUT", true},
  };
  const std::string before = "bytes that were at OUT before\n";
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A file at OUT stays as it was; no file at OUT stays absent.
    const std::string out = dir + "/out.pdf";
    ASSERT_TRUE(writeFile(out, before));
    EXPECT_NE(vexdoc(withFiles(c.refused, c.in, out)), 0);
    EXPECT_EQ(writertest::fileText(out), before);
    std::remove(out.c_str());
    if (c.absentToo) {
      EXPECT_NE(vexdoc(withFiles(c.refused, c.in, out)), 0);
      EXPECT_EQ(runCommand("test -e " + q(out)), 1);
    }
    // Nothing beside it either.
    EXPECT_EQ(folderNames(dir).size(), 2u);
  }
}

TEST_F(VexdocOutput, SuccessfulEditsReplaceOut) {
  struct Made {
    const char* name;
    const char* in;
    std::string args;
  };
  const std::string data = scratchDir() + "/annot.data";
  ASSERT_EQ(runCommand(q(vexdocTool()) + " annot export " + q(fixturePath("annots/freetext.pdf")) +
                       " --page 1 --index 0 > " + q(data)),
            0);
  const Made cases[] = {
      {"annot add", "annots/freetext.pdf", "annot add IN OUT --page 1 freetext --rect 20,20,200,80"},
      {"annot remove", "annots/freetext.pdf", "annot remove IN OUT --page 1 --index 0"},
      {"annot set", "annots/freetext.pdf", "annot set IN OUT --page 1 --index 0 --hide"},
      {"annot move", "annots/freetext.pdf", "annot move IN OUT --page 1 --index 0 --rect 10,10,190,90"},
      {"annot import", "annots/freetext.pdf", "annot import IN OUT --page 2 --rect 10,10,90,90 " + q(data)},
      {"fill", "forms/widgets.pdf", "fill IN OUT plain=changed"},
      {"flatten", "annots/freetext.pdf", "flatten IN OUT --page 1 --annot 0"},
      {"edit", "annots/freetext.pdf", "edit IN OUT --info Title=T"},
      {"save", "annots/freetext.pdf", "save IN OUT"},
      {"annots --save", "annots/freetext.pdf", "annots IN --save OUT"},
  };
  const std::string dir = scratchDir() + "/made";
  ASSERT_EQ(runCommand("mkdir -p " + q(dir)), 0);
  for (const Made& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = fixturePath(c.in), out = dir + "/out.pdf";
    ASSERT_TRUE(writeFile(out, "an older OUT, longer than nothing\n"));
    EXPECT_EQ(vexdoc(withFiles(c.args, in, out)), 0);
    // IN with an update appended, sound as qpdf reads it.
    EXPECT_TRUE(writertest::samePrefix(in, out));
    EXPECT_TRUE(writertest::qpdfCheck(out));
    EXPECT_EQ(folderNames(dir).size(), 1u);
  }
}

}  // namespace
