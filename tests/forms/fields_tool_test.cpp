// `vexdoc fields` on the fixtures of tests/fixtures/forms (make_forms.py):
// names and values with &, <, quotes, spaces, [n], leading digits and
// non-ASCII text agree with qpdf, the XML passes xmllint, and parse_qsl of
// the submit text gives each name and value, radio groups with and without
// Opt included; a Kids cycle loads and prints.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

using namespace vex::testsupport;

namespace {

class FieldsTool : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  }
  std::string fixture(const char* name) { return shellQuote(fixturePath(std::string("forms/") + name)); }
  std::string checker() { return shellQuote(std::string(VEX_SOURCE_DIR) + "/tests/forms/check_fields.py"); }
};

TEST_F(FieldsTool, AgreesWithQpdfAndXmllint) {
  if (!haveTool("qpdf") || !haveTool("xmllint")) GTEST_SKIP() << "qpdf or xmllint missing";
  std::string out;
  const int rc = runCommand("/usr/bin/python3 " + checker() + " " + shellQuote(vexdocTool()) + " --xml --submit " +
                                fixture("names.pdf") + " " + fixture("kids-cycle.pdf"),
                            &out);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("checked 1 files"), std::string::npos) << out;  // the cycle has no widgets
}

TEST_F(FieldsTool, SubmitTextParsesBackIntoEachPair) {
  std::string out;
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " fields --submit " + fixture("names.pdf") +
                           " | /usr/bin/python3 -c 'import sys, urllib.parse; "
                           "[print(k + \"|\" + v) for k, v in urllib.parse.parse_qsl(sys.stdin.read().rstrip(\"\\n\"), "
                           "keep_blank_values=True)]'",
                       &out),
            0);
  const char* want =
      "a&b|x<y & z>w\n"
      "quote\"s'|it's \"quoted\"\n"
      "first name|John Smith\n"
      "item|indexed\n"
      "2nd|leading digit\n"
      "caf\xC3\xA9 \xE4\xB8\xAD|na\xC3\xAFve \xE2\x82\xAC 100%\n"
      "eq=plus+|a=b+c&d?e/f#g\n"
      "line|two\r\nlines\n"
      "agree|Yes\n"
      "plain|2\n"
      "withopt|green blue\n"
      "named|Choice\n"
      "pick|e2\n";
  EXPECT_EQ(out, want);
}

TEST_F(FieldsTool, TreeLines) {
  std::string out;
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " fields " + fixture("kids-cycle.pdf"), &out), 0);
  EXPECT_EQ(out,
            "\"a\" text obj=4 ff=0\n"
            "  \"a.b\" text obj=5 ff=0\n"
            "    \"a.b.c\" text obj=7 ff=0\n"
            "\"b\" none obj=5 ff=0\n"
            "  \"b.c\" none obj=7 ff=0\n"
            "    \"b.c.a\" text obj=4 ff=0\n");
}

}  // namespace
