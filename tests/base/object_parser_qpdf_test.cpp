// Every object of real PDFs (put through qpdf's QDF mode, so each object
// stands uncompressed at an offset qpdf lists) parsed at its offset and
// compared with qpdf's own reading of it. The fixtures and their expected
// texts are made by tests/fixtures/parser/make_fixtures.sh.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/io_stream.h"
#include "base/object_parser.h"
#include "test_support.h"
#include "value_text.h"

using namespace vex;

namespace {

// Gives the base names of the ".expected" files, so "a.expected" yields "a"; a file called just
// ".expected" is passed over. readdir promises no order, hence the sort. A directory that cannot
// be opened gives an empty list, which the caller's minimum count turns into a failure.
std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  std::string dir = testsupport::fixturePath("parser/qdf");
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 9 && n.substr(n.size() - 9) == ".expected") names.push_back(n.substr(0, n.size() - 9));
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Tests the comparer itself, where an empty result means a match. If it returned "" for
// everything, the fixture test below would pass whatever the parser did.
TEST(ObjectParserQpdf, ComparisonSeesDifferences) {
  EXPECT_EQ(compareValueText("{ n:41 r:0.5 }", "{ n:41 r:0.5000001 }"), "");
  EXPECT_EQ(compareValueText("r:-1", "i:4294967295"), "");
  EXPECT_NE(compareValueText("{ n:41 i:1 }", "{ n:41 i:2 }"), "");
  EXPECT_NE(compareValueText("[ s:41 ]", "[ s:41 s:42 ]"), "");
  EXPECT_NE(compareValueText("n:41", "s:41"), "");
}

TEST(ObjectParserQpdf, EveryObjectMatchesQpdf) {
  std::vector<std::string> names = fixtureNames();
  ASSERT_GE(names.size(), 20u);
  int objects = 0;
  for (const std::string& name : names) {
    std::vector<uint8_t> pdf;
    ASSERT_TRUE(testsupport::readFile(testsupport::fixturePath("parser/qdf/" + name + ".pdf"), pdf));
    MemoryStream file(pdf.data(), static_cast<int64_t>(pdf.size()));
    std::ifstream expected(testsupport::fixturePath("parser/qdf/" + name + ".expected"));
    std::string line;
    while (std::getline(expected, line)) {
      std::istringstream fields(line);
      int num, gen;
      int64_t offset;
      fields >> num >> gen >> offset;
      std::string theirs;
      std::getline(fields, theirs);
      // Each object gets a new input at its own listed offset, so a misread object cannot shift
      // the ones after it.
      StreamInput in(&file, offset);
      PdfObject v;
      parseObject(&v, &in, nullptr);
      // The text and the stream's numbers must be taken before clearValue releases the value.
      std::string ours = valueText(v);
      if (v.kind == KIND_STREAM) {
        EXPECT_EQ(v.stream->objNum, num);
        EXPECT_EQ(v.stream->gen, gen);
      }
      clearValue(&v);
      EXPECT_EQ(compareValueText(ours, theirs), "") << name << " object " << num << " " << gen;
      objects++;
    }
  }
  // An ".expected" file that fails to open yields no lines and no error in the loop; the total
  // catches a run that compared too little.
  EXPECT_GT(objects, 500);
}

}  // namespace
