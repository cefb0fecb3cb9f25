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
  // Data cut short, or followed by more than white space: no whole dictionary.
  ASSERT_TRUE(testsupport::writeFile(dir + "/cut.dat", "<</Subtype/Square/Rect[0 0 10"));
  ASSERT_TRUE(testsupport::writeFile(dir + "/unclosed.dat", "<</Subtype/Square/Rect[0 0 10 10]"));
  ASSERT_TRUE(testsupport::writeFile(dir + "/cutstring.dat", "<</Subtype/Square/Contents(abc>>"));
  ASSERT_TRUE(testsupport::writeFile(dir + "/trailing.dat", "<</Subtype/Square/Rect[0 0 10 10]>> 5 0 R"));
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
      {"import IN OUT --page 1 --rect 1,1,9,9 " + shellQuote(dir + "/cut.dat"), 1, 0, "", "", ""},
      {"import IN OUT --page 1 --rect 1,1,9,9 " + shellQuote(dir + "/unclosed.dat"), 1, 0, "", "", ""},
      {"import IN OUT --page 1 --rect 1,1,9,9 " + shellQuote(dir + "/cutstring.dat"), 1, 0, "", "", ""},
      {"import IN OUT --page 1 --rect 1,1,9,9 " + shellQuote(dir + "/trailing.dat"), 1, 0, "", "", ""},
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

// A Line, Polygon, PolyLine and Ink (page 3 of paths.pdf) exported and
// imported at another rectangle of the page: the new annotation's Rect is
// the one given and its points are the exported ones moved and scaled from
// the exported Rect onto it (pikepdf reads both files).
TEST(AnnotTransferCommand, ImportedPointsFollowTheRectangle) {
  if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  if (!haveTool(kDebianPython)) GTEST_SKIP() << "pikepdf missing";
  const std::string dir = scratchDir() + "/transfer-points";
  ASSERT_EQ(runCommand("mkdir -p " + shellQuote(dir)), 0);
  const std::string fixture = fixturePath("annots/paths.pdf");
  // Prints "ok" when the last annotation of page 3 of NEW is annotation I of
  // page 3 of OLD with its points mapped from its Rect onto R.
  const std::string check =
      "import pikepdf,sys\n"
      "f,g=pikepdf.open(sys.argv[1]),pikepdf.open(sys.argv[2])\n"
      "old,new=f.pages[2].Annots[int(sys.argv[3])],g.pages[2].Annots[-1]\n"
      "r=[float(v) for v in sys.argv[4].split(',')]\n"
      "o=[float(v) for v in old.Rect]\n"
      "n=[float(v) for v in new.Rect]\n"
      "flat=lambda a:[float(v) for v in a] if not isinstance(a[0],pikepdf.Array) else sum((flat(x) for x in a),[])\n"
      "key={'/Line':'/L','/Polygon':'/Vertices','/PolyLine':'/Vertices','/Ink':'/InkList'}[str(new.Subtype)]\n"
      "a,b=flat(old[key]),flat(new[key])\n"
      "sx,sy=(r[2]-r[0])/(o[2]-o[0]),(r[3]-r[1])/(o[3]-o[1])\n"
      "want=[(r[0]+(a[i]-o[0])*sx) if i%2==0 else (r[1]+(a[i]-o[1])*sy) for i in range(len(a))]\n"
      "bad=[i for i in range(len(a)) if abs(want[i]-b[i])>0.01] if len(a)==len(b) else ['count']\n"
      "print('ok' if not bad and max(abs(n[i]-r[i]) for i in range(4))<0.01 else ('rect %s points %s' % (n,b)))\n";
  const std::string rect = "100,200,200,300";
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const std::string data = dir + "/" + std::to_string(i) + ".dat", out = dir + "/" + std::to_string(i) + ".pdf";
    std::string bytes;
    ASSERT_EQ(vexdoc("annot export " + shellQuote(fixture) + " --page 3 --index " + std::to_string(i), &bytes), 0);
    ASSERT_TRUE(testsupport::writeFile(data, bytes));
    ASSERT_EQ(vexdoc("annot import " + shellQuote(fixture) + " " + shellQuote(out) + " --page 3 --rect " + rect + " " +
                     shellQuote(data)),
              0);
    EXPECT_EQ(qpdfProblems(out), "");
    std::string verdict;
    ASSERT_EQ(runCommand(std::string(kDebianPython) + " -c " + shellQuote(check) + " " + shellQuote(fixture) + " " +
                             shellQuote(out) + " " + std::to_string(i) + " " + rect + " 2>&1",
                         &verdict),
              0);
    EXPECT_EQ(verdict, "ok\n");
  }
}

}  // namespace
}  // namespace vex
