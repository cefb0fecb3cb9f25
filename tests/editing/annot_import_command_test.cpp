// ./vexdoc annot add attach|richmedia, annot export and annot import: each
// edit saved as an incremental update that qpdf accepts, read back by
// pikepdf; refusals leave no OUT; exported bytes placed on another page keep
// their entries and get the new page and flags.
#include <gtest/gtest.h>

#include <string>

#include "annot_edit_doc.h"
#include "annot_entries_oracle.h"

namespace vex {
namespace {

using namespace annotedit;
using testsupport::fixturePath;
using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::scratchDir;
using testsupport::shellQuote;
using testsupport::vexdocTool;

int vexdoc(const std::string& args, std::string* out = nullptr) {
  return runCommand(shellQuote(vexdocTool()) + " " + args + " 2>/dev/null", out);
}

TEST(AnnotTransferCommand, AttachRichMediaExportImportInSequence) {
  if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  const std::string dir = scratchDir() + "/transfer";
  ASSERT_EQ(runCommand("mkdir -p " + shellQuote(dir)), 0);
  const std::string media = dir + "/clip.bin", data = dir + "/square.dat";
  ASSERT_TRUE(testsupport::writeFile(media, std::string(4000, 'm')));
  ASSERT_TRUE(testsupport::writeFile(dir + "/string.dat", "<</Subtype(Square)/C[1 0 0]>>"));
  ASSERT_TRUE(testsupport::writeFile(dir + "/nobrackets.dat", "/Subtype/Square>>"));
  ASSERT_TRUE(testsupport::writeFile(dir + "/empty.dat", ""));
  const std::string jpeg = shellQuote(fixturePath("editing/stamp.jpg"));
  const std::string m = shellQuote(media);

  // The Square of page 3 of the fixture, exported.
  const std::string fixture = fixturePath("editing/annot_pages.pdf");
  std::string bytes;
  ASSERT_EQ(vexdoc("annot export " + shellQuote(fixture) + " --page 3 --index 0", &bytes), 0);
  ASSERT_EQ(bytes.rfind("<<", 0), 0u) << bytes;
  EXPECT_NE(bytes.find("/Subtype/Square"), std::string::npos) << bytes;
  ASSERT_TRUE(testsupport::writeFile(data, bytes));
  EXPECT_NE(vexdoc("annot export " + shellQuote(fixture) + " --page 1 --index 0"), 0);  // no annotation there

  struct Step {
    std::string args;  // after "annot", with IN and OUT put in
    int status;
    int page;             // the page (from 0) whose last annotation is read, when it succeeds
    std::string subtype;  // its Subtype
    std::string key, value;
  };
  const Step steps[] = {
      {"add IN OUT --page 1 attach " + m + " --rect 10,10,40,40 --icon 2", 0, 0, "/FileAttachment", "Name",
       "/Paperclip"},
      {"add IN OUT --page 2 attach " + m + " --rect 10,10,40,40", 0, 1, "/FileAttachment", "F", "20"},
      {"add IN OUT --page 2 richmedia " + m + " --poster " + jpeg + " --rect 100,100,200,180", 0, 1, "/RichMedia",
       "F", "4"},
      {"add IN OUT --page 1 richmedia " + m + " --poster " + jpeg + " --player " + m + " --type 3 --rect 1,1,9,9", 0,
       0, "/RichMedia", "Subtype", "/RichMedia"},
      {"import IN OUT --page 2 --rect 100,100,200,150 " + shellQuote(data), 0, 1, "/Square", "F", "4"},
      {"import IN OUT --page 2 --rect 100,100,200,150 " + shellQuote(data), 0, 1, "/Square", "P", "page1"},
      // Refused: an attachment that cannot be read, a poster that is not
      // there, a player that cannot be read, data with a string Subtype,
      // data not beginning with "<<", empty data, data that is not there.
      {"add IN OUT --page 1 attach " + shellQuote(dir + "/none") + " --rect 1,1,9,9", 1, 0, "", "", ""},
      {"add IN OUT --page 1 richmedia " + m + " --poster /nonexistent.jpg --rect 1,1,9,9", 1, 0, "", "", ""},
      {"add IN OUT --page 1 richmedia " + m + " --poster " + jpeg + " --player " + shellQuote(dir + "/none") +
           " --rect 1,1,9,9",
       1, 0, "", "", ""},
      {"import IN OUT --page 1 --rect 1,1,9,9 " + shellQuote(dir + "/string.dat"), 1, 0, "", "", ""},
      {"import IN OUT --page 1 --rect 1,1,9,9 " + shellQuote(dir + "/nobrackets.dat"), 1, 0, "", "", ""},
      {"import IN OUT --page 1 --rect 1,1,9,9 " + shellQuote(dir + "/empty.dat"), 1, 0, "", "", ""},
      {"import IN OUT --page 1 --rect 1,1,9,9 " + shellQuote(dir + "/none.dat"), 1, 0, "", "", ""},
  };
  std::string in = fixture;
  int n = 0;
  const bool pikepdf = haveTool(kDebianPython);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.args);
    const std::string out = dir + "/step" + std::to_string(++n) + ".pdf";
    std::string args = s.args;
    args.replace(args.find("IN"), 2, shellQuote(in));
    args.replace(args.find("OUT"), 3, shellQuote(out));
    EXPECT_EQ(vexdoc("annot " + args), s.status);
    if (s.status != 0) {
      EXPECT_TRUE(fileBytes(out).empty());
      continue;
    }
    EXPECT_EQ(qpdfProblems(out), "");
    if (pikepdf) {
      const std::map<int, std::vector<std::string>> all = pageAnnotEntries(out, s.page);
      ASSERT_FALSE(all.empty());
      const std::vector<std::string>& last = all.rbegin()->second;
      EXPECT_EQ(entryValue(last, "Subtype"), s.subtype);
      EXPECT_EQ(entryValue(last, s.key), s.value);
      if (s.subtype == "/Square") {
        // The fixture's Square: its black border colour kept; a new rectangle.
        EXPECT_EQ(entryValue(last, "C"), "[0 0 0]");
        EXPECT_NE(entryValue(last, "Rect"), "(none)");
      }
    }
    in = out;
  }
  if (!pikepdf) return;
  // The two imports made two objects.
  const std::map<int, std::vector<std::string>> page2 = pageAnnotEntries(in, 1);
  ASSERT_GE(page2.size(), 2u);
  auto it = page2.rbegin();
  const std::string second = entryValue(it->second, "objnum");
  ++it;
  EXPECT_NE(entryValue(it->second, "objnum"), second);
  EXPECT_EQ(entryValue(it->second, "Subtype"), "/Square");
}

}  // namespace
}  // namespace vex
