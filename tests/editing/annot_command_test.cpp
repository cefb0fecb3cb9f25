// ./vexdoc annot: each edit saved as an incremental update that qpdf
// accepts and the annotation listing shows; refusals leave no OUT; the hit
// test answers from the command line.
#include <gtest/gtest.h>

#include <string>

#include "annot_edit_doc.h"

namespace vex {
namespace {

using namespace annotedit;
using testsupport::fixturePath;
using testsupport::runCommand;
using testsupport::scratchDir;
using testsupport::shellQuote;
using testsupport::vexdocTool;

int vexdoc(const std::string& args, std::string* out = nullptr) {
  return runCommand(shellQuote(vexdocTool()) + " " + args + " 2>/dev/null", out);
}

bool exists(const std::string& path) { return !fileBytes(path).empty(); }

TEST(AnnotCommand, EditsInSequence) {
  if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  const std::string dir = scratchDir() + "/cmd";
  ASSERT_EQ(runCommand("mkdir -p " + shellQuote(dir)), 0);
  const std::string jpeg = shellQuote(fixturePath("editing/stamp.jpg"));
  struct Step {
    std::string args;  // after "annot", with IN and OUT put in
    int status;
    std::string listed;  // a line the annots listing of OUT must hold ("" none)
  };
  const Step steps[] = {
      {"add IN OUT --page 2 goto --rect 0,0,100,50 --dest 1 --top 700", 0,
       "p2 #1 Link/2 obj=26/0 Rect=[562 0 612 100] F=0"},
      {"add IN OUT --page 2 uri --rect 10,10,60,40 https://x.org/", 0, "A=URI \"https://x.org/\""},
      {"add IN OUT --page 3 stamp --rect 50,150,150,200 --icon 7", 0, "p3 #1 Stamp/13"},
      {"add IN OUT --page 1 bitmap --rect 100,100,300,200 --jpeg " + jpeg, 0, "p1 #0 Stamp/13"},
      {"copy IN OUT --page 1 --index 0 --to 5", 0, "p5 #1 Stamp/13"},
      {"move IN OUT --page 3 --index 0 --to 1", 0, "p1 #1 Square/5"},
      {"remove IN OUT --page 2 --index 0", 0, "p2 #0 Link/2"},
      // Refused: no such annotation, no such page, a bad rectangle, a
      // stamp row outside the table, a JPEG that is not there.
      {"remove IN OUT --page 5 --index 9", 1, ""},
      {"remove IN OUT --page 9 --index 0", 1, ""},
      {"add IN OUT --page 1 uri --rect 1,2,3 u", 1, ""},
      {"add IN OUT --page 1 stamp --rect 1,2,3,4 --icon 23", 1, ""},
      {"add IN OUT --page 1 bitmap --rect 1,2,3,4 --jpeg /nonexistent.jpg", 1, ""},
  };
  std::string in = fixturePath("editing/annot_pages.pdf");
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.args);
    const std::string out = dir + "/step" + std::to_string(++n) + ".pdf";
    std::string args = s.args;
    args.replace(args.find("IN"), 2, shellQuote(in));
    args.replace(args.find("OUT"), 3, shellQuote(out));
    EXPECT_EQ(vexdoc("annot " + args), s.status);
    if (s.status != 0) {
      EXPECT_FALSE(exists(out));
      continue;
    }
    EXPECT_EQ(qpdfProblems(out), "");
    std::string listing;
    ASSERT_EQ(vexdoc("annots " + shellQuote(out), &listing), 0);
    EXPECT_NE(listing.find(s.listed), std::string::npos) << listing;
    in = out;
  }
  std::string hit;
  EXPECT_EQ(vexdoc("annot at " + shellQuote(in) + " --page 2 20 20", &hit), 0);
  EXPECT_EQ(hit, "1 2\n");  // the URI link, index 1 after the removal
  EXPECT_EQ(vexdoc("annot at " + shellQuote(in) + " --page 2 500 500", &hit), 0);
  EXPECT_EQ(hit, "none\n");
}

}  // namespace
}  // namespace vex
