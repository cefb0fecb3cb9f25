// ./vexdoc annot set on tests/fixtures/annots/props.pdf (make_props.py):
// each change saved as an incremental update that qpdf accepts, with the
// entries pikepdf reads afterwards; a setter the kind does not take, or a
// malformed value, is an error that leaves no OUT.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "test_support.h"

namespace vex {
namespace {

using testsupport::fixturePath;
using testsupport::runCommand;
using testsupport::scratchDir;
using testsupport::shellQuote;
using testsupport::vexdocTool;

int vexdoc(const std::string& args) { return runCommand(shellQuote(vexdocTool()) + " " + args + " >/dev/null 2>&1"); }

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// The entries of the annotation at index of page 0 as annot_entries.py
// prints them ("KEY<TAB>value" lines).
std::string entries(const std::string& pdf, int index) {
  const std::string script = fixturePath("../java/oracles/annot_entries.py");
  std::string out;
  EXPECT_EQ(runCommand("/usr/bin/python3 " + shellQuote(script) + " " + shellQuote(pdf) + " 0", &out), 0);
  std::string mine;
  const std::string prefix = std::to_string(index) + "\t";
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(pos, end - pos);
    if (line.rfind(prefix, 0) == 0) {
      const size_t key = line.find('\t', prefix.size());
      mine += line.substr(key + 1) + "\n";
    }
    pos = end + 1;
  }
  return mine;
}

TEST(VexdocAnnotSet, ChangesSavedAndRefusals) {
  if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  if (!testsupport::haveTool("qpdf") || runCommand("/usr/bin/python3 -c 'import pikepdf' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "qpdf or pikepdf missing";
  const std::string dir = scratchDir() + "/annot_set";
  ASSERT_EQ(runCommand("mkdir -p " + shellQuote(dir)), 0);
  const std::string in = fixturePath("annots/props.pdf");
  // Indexes in props.pdf: 0 Text, 2 Line, 3 Square, 10 Stamp, 12 Link.
  struct Case {
    std::string options;  // after "annot set IN OUT --page 1 "
    int status;
    int index;                // whose entries to read
    std::vector<std::string> holds;  // lines the entries must hold
  };
  const Case cases[] = {
      {"--index 3 --color FF0000 --fill 8000FF00 --width 4 --dash 3,1", 0, 3,
       {"C\t[1 0 0]", "IC\t[0 1 0]", "BS\t{D=[3 1] S=/D W=4}"}},
      {"--index 3 --dash solid --name renamed", 0, 3, {"S=/S W=3}", "NM\tfeff00720065006e0061006d00650064"}},
      {"--index 0 --icon 13 --fill 00FF00 --hide", 0, 0, {"Name\t/Star", "C\t[0 1 0]", "F\t7"}},
      {"--index 10 --icon 22 --rect 100,50,200,90", 0, 10, {"Name\t/InformationOnly", "Rect\t[100 50 200 90]"}},
      {"--index 2 --lock --width 2.5", 0, 2, {"F\t132"}},
      // Refused: a kind without the property, an icon past the kind's table,
      // a stroke of alpha 0, a width of 0, no change, no such annotation.
      {"--index 12 --width 2", 1, 0, {}},
      {"--index 0 --icon 16", 1, 0, {}},
      {"--index 3 --color 00FF0000", 1, 0, {}},
      {"--index 3 --width 0", 1, 0, {}},
      {"--index 3", 1, 0, {}},
      {"--index 99 --hide", 1, 0, {}},
      {"--index 3 --dash 1,x", 1, 0, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string out = dir + "/set" + std::to_string(++n) + ".pdf";
    std::remove(out.c_str());
    EXPECT_EQ(vexdoc("annot set " + shellQuote(in) + " " + shellQuote(out) + " --page 1 " + c.options), c.status);
    if (c.status != 0) {
      EXPECT_FALSE(exists(out));
      continue;
    }
    EXPECT_EQ(runCommand("qpdf --check " + shellQuote(out) + " >/dev/null 2>&1"), 0);
    const std::string got = entries(out, c.index);
    for (const std::string& line : c.holds) EXPECT_NE(got.find(line), std::string::npos) << line << "\n" << got;
  }
}

}  // namespace
}  // namespace vex
