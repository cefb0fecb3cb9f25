// ./vexdoc annot add ink, note, popup and markup: each kind added to a copy
// of a rotated page of annot_pages.pdf as an incremental update, read back
// by qpdf and pikepdf; the refusals (a Link parent, a bad path or colour)
// leave no output file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "annot_create_marks_oracle.h"

namespace vex {
namespace {

using namespace annotedit;
using testsupport::runCommand;
using testsupport::shellQuote;
using testsupport::vexdocTool;

bool haveFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

int vexdoc(const std::string& args) { return runCommand(shellQuote(vexdocTool()) + " " + args + " 2>/dev/null"); }

TEST(AnnotCreateMarkupCommand, KindsAndRefusals) {
  if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  const std::string dir = testsupport::scratchDir() + "/";
  const std::string in = shellQuote(testsupport::fixturePath("editing/annot_pages.pdf"));
  struct Step {
    const char* args;  // after "annot add IN OUT --page "
    bool made;
  };
  // Page 2 is rotated by 90 and holds a Text note (index 0); page 5 a Link.
  const Step steps[] = {
      {"2 ink --path '60,100,110,130,160,100;200,100,250,150,200,150,z' --color 80FF0000 --width 2", true},
      {"2 note --point 100,300", true},
      {"2 popup --parent 2 --rect 120,200,270,290 --open 1", true},
      {"2 markup --type 0 --rect '60,200,160,212;60,220,160,232'", true},
      {"5 popup --parent 0 --rect 1,1,2,2", false},
      {"2 popup --parent 9 --rect 1,1,2,2", false},
      {"2 ink --path 60,100,110", false},
      {"2 ink --path 60,100,110,130 --color red", false},
      {"2 markup --type 1 --rect 1,2,3", false},
      {"2 note", false},
  };
  std::string current = in;
  int made = 0;
  for (const Step& s : steps) {
    const std::string out = dir + "cli" + std::to_string(made + 1) + ".pdf";
    std::remove(out.c_str());
    EXPECT_EQ(vexdoc("annot add " + current + " " + shellQuote(out) + " --page " + s.args) == 0, s.made) << s.args;
    EXPECT_EQ(haveFile(out), s.made) << s.args;
    if (s.made) {
      current = shellQuote(out);
      ++made;
    }
  }
  const std::string last = dir + "cli" + std::to_string(made) + ".pdf";
  EXPECT_EQ(qpdfProblems(last), "");
  if (!haveMarksOracle()) GTEST_SKIP() << "no Debian python3 with pikepdf, numpy, PIL and cairo";
  std::vector<std::string> page1;
  for (const std::string& l : dumpAnnots(last))
    if (l.find("\"page\": 1,") != std::string::npos) page1.push_back(l);
  ASSERT_EQ(page1.size(), 5u);
  EXPECT_EQ(jsonField(page1[1], "InkPage"),
            "[[60.0, 100.0, 110.0, 130.0, 160.0, 100.0], [200.0, 100.0, 250.0, 150.0, 200.0, 150.0, 200.0, 100.0]]");
  EXPECT_EQ(jsonField(page1[1], "CA"), "0.502");
  EXPECT_EQ(jsonField(page1[2], "F"), "20.0");
  EXPECT_EQ(jsonField(page1[3], "Parent"), jsonField(page1[2], "num"));
  EXPECT_EQ(jsonField(page1[2], "Popup"), jsonField(page1[3], "num"));
  EXPECT_EQ(jsonField(page1[3], "Open"), "true");
  EXPECT_EQ(jsonField(page1[4], "QuadPage"),
            "[60.0, 212.0, 160.0, 212.0, 60.0, 200.0, 160.0, 200.0, 60.0, 232.0, 160.0, 232.0, 60.0, 220.0, 160.0, 220.0]");
}

}  // namespace
}  // namespace vex
