// vexdoc xfdf: the document frame, pages counted from 0 and --page, and the
// output for every fixture of the test tree that has annotations, checked by
// tests/annots/check_xfdf.py against pikepdf's reading (xmllint accepts it;
// every attribute and the attachments' data agree), encrypted fixtures
// included.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace vex {
namespace {

using namespace testsupport;

bool haveOracles() {
  // Being static, the result is worked out once per process. The && stops at the first tool that
  // is missing, and the import is tried with /usr/bin/python3 because the checker script is run by
  // that same interpreter.
  static const bool have = haveTool("xmllint") && haveTool("qpdf") &&
                           runCommand("/usr/bin/python3 -c 'import pikepdf' >/dev/null 2>&1") == 0;
  return have;
}

class XfdfCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  }
  std::string tool() const { return shellQuote(vexdocTool()); }
};

TEST_F(XfdfCommand, FrameAndPages) {
  const std::string file = shellQuote(fixturePath("annots/xfdf.pdf"));
  std::string out;
  ASSERT_EQ(runCommand(tool() + " xfdf " + file + " 2>/dev/null", &out), 0);
  // rfind with position 0 can match at the very start and nowhere else, so this is a prefix test:
  // a byte before the XML declaration fails it.
  EXPECT_EQ(out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xfdf xmlns=\"http://ns.adobe.com/xfdf/\" "
                      "xml:space=\"preserve\">\n<annots>\n<text page=\"0\" ",
                      0),
            0u)
      << out.substr(0, 200);
  // 18 is the length of the two closing lines with their newlines, 10 + 8, so nothing may follow
  // them.
  EXPECT_EQ(out.substr(out.size() - 18), "</annots>\n</xfdf>\n");
  EXPECT_NE(out.find("<text page=\"1\" rect=\"10.0000,10.0000,30.0000,30.0000\""), std::string::npos);
  std::string second;
  ASSERT_EQ(runCommand(tool() + " xfdf " + file + " --page 2 2>/dev/null", &second), 0);
  // The option counts pages from 1 and the attribute from 0: --page 2 must give page="1" and
  // nothing of the first page.
  EXPECT_EQ(second.find("page=\"0\""), std::string::npos);
  EXPECT_NE(second.find("<text page=\"1\" "), std::string::npos) << second;
  EXPECT_NE(runCommand(tool() + " xfdf >/dev/null 2>&1"), 0);
  // Both ends of the page range are refused by exit status: 3, and 0, which must not be taken as
  // "all pages" or as the first one.
  EXPECT_NE(runCommand(tool() + " xfdf " + file + " --page 3 >/dev/null 2>&1"), 0);
  EXPECT_NE(runCommand(tool() + " xfdf " + file + " --page 0 >/dev/null 2>&1"), 0);
  EXPECT_NE(runCommand(tool() + " xfdf /nonexistent.pdf >/dev/null 2>&1"), 0);
}

TEST_F(XfdfCommand, EveryFixtureAgreesWithPikepdf) {
  if (!haveOracles()) GTEST_SKIP() << "xmllint, qpdf or pikepdf missing";
  std::string report;
  // stderr is merged into the report, so a Python traceback shows up in the failure message.
  const int rc = runCommand("/usr/bin/python3 " + shellQuote(std::string(VEX_SOURCE_DIR) + "/tests/annots/check_xfdf.py") +
                                " " + tool() + " --annotated " + shellQuote(std::string(VEX_FIXTURE_DIR)) + " 2>&1",
                            &report);
  EXPECT_EQ(rc, 0) << report;
  // Exit status 0 is not enough: the report must also begin with the checker's "ok: " line.
  EXPECT_EQ(report.rfind("ok: ", 0), 0u) << report;
}

}  // namespace
}  // namespace vex
