// Edits in a later session of annotations whose appearances an earlier
// session drew and saved (fixture tests/fixtures/annots/reopened.pdf, made
// by make_reopened.py; the tool draws and saves them first): a Line's
// caption survives a new rectangle, a move and a width change, colour
// changes of a captioned Line and a FreeText add no font to the file, and
// a Locked annotation's width change leaves its Rect as it was. Judged by
// pdftotext, qpdf and pikepdf on the saved files.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "test_support.h"

namespace vex {
namespace {

using namespace testsupport;

class ReopenedEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  }
  static std::string tool() { return shellQuote(vexdocTool()); }
  static std::string fixture(const char* name) { return fixturePath(std::string("annots/") + name); }
  static std::string out(const std::string& name) { return scratchDir() + "/" + name; }
  // Runs the tool; its exit status, stderr into *err when given.
  static int vexdoc(const std::string& args, std::string* err = nullptr) {
    const std::string errFile = out("stderr.txt");
    const int status = runCommand(tool() + " " + args + " >/dev/null 2>" + shellQuote(errFile));
    if (err != nullptr) {
      std::vector<uint8_t> bytes;
      err->clear();
      if (readFile(errFile, bytes)) err->assign(bytes.begin(), bytes.end());
    }
    return status;
  }
  static std::string text(const std::string& pdf) {
    std::string t;
    if (runCommand("pdftotext -q " + shellQuote(pdf) + " - 2>/dev/null", &t) != 0) return "(pdftotext failed)";
    return t;
  }
  static bool havePikepdf() { return runCommand("/usr/bin/python3 -c 'import pikepdf' >/dev/null 2>&1") == 0; }
  static std::string pikepdf(const std::string& script, const std::string& path) {
    std::string t;
    if (runCommand("/usr/bin/python3 -c " + shellQuote("import pikepdf,sys\np=pikepdf.open(sys.argv[1])\n" + script) +
                       " " + shellQuote(path) + " 2>&1",
                   &t) != 0)
      return "(failed) " + t;
    return t;
  }
  static long long sizeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
  }
  // The fixture as the first session leaves it: appearances drawn and saved.
  static std::string firstSession() {
    const std::string saved = out("reopened-1.pdf");
    if (vexdoc("annots " + shellQuote(fixture("reopened.pdf")) + " --save " + shellQuote(saved)) != 0) return "";
    return saved;
  }
};

// The file's own subset holds the glyphs of "Caption" only through the
// font of the first session: every edit of the Line that draws it again
// must still show the caption (it drew "... Td" and no text).
TEST_F(ReopenedEdits, CaptionSurvivesRectMoveAndWidth) {
  if (!haveTool("pdftotext")) GTEST_SKIP() << "no pdftotext";
  const std::string saved = firstSession();
  ASSERT_FALSE(saved.empty());
  ASSERT_NE(text(saved).find("Caption"), std::string::npos) << text(saved);
  struct Case {
    const char* name;
    std::string args;
  };
  const std::vector<Case> cases = {
      {"rect", "annot set " + shellQuote(saved) + " " + shellQuote(out("cap-rect.pdf")) +
                   " --page 1 --index 0 --rect 40,150,360,250"},
      {"move", "annot move " + shellQuote(saved) + " " + shellQuote(out("cap-move.pdf")) +
                   " --page 1 --index 0 --rect 20,100,340,160"},
      {"width", "annot set " + shellQuote(saved) + " " + shellQuote(out("cap-width.pdf")) +
                    " --page 1 --index 0 --width 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(vexdoc(c.args), 0);
    const std::string file = out(std::string("cap-") + c.name + ".pdf");
    EXPECT_NE(text(file).find("Caption"), std::string::npos) << text(file);
    if (haveTool("qpdf")) EXPECT_EQ(runCommand("qpdf --check " + shellQuote(file) + " >/dev/null 2>&1"), 0);
  }
}

// Five colour changes, each in a session of its own, on the captioned Line
// and the FreeText: the texts are set in the font the first session
// embedded, so the file keeps one Type 0 font and grows by the changed
// dictionaries and appearances only (it grew by a whole font each time).
TEST_F(ReopenedEdits, ColourChangesAddNoFont) {
  const std::string saved = firstSession();
  ASSERT_FALSE(saved.empty());
  const char* colours[] = {"00AA00", "0000FF", "AA00AA", "333333", "FF8800"};
  std::string from = saved;
  for (int i = 0; i < 5; ++i) {
    const std::string to = out("colour-" + std::to_string(i) + ".pdf");
    ASSERT_EQ(vexdoc("annot set " + shellQuote(from) + " " + shellQuote(to) + " --page 1 --index " +
                     std::to_string(i % 2) + " --color " + colours[i]),
              0)
        << i;
    from = to;
  }
  const long long grown = sizeOf(from) - sizeOf(saved);
  EXPECT_LT(grown, 5 * 4096) << "five colour changes grew the file by " << grown << " bytes";
  if (haveTool("pdftotext")) {
    const std::string t = text(from);
    EXPECT_NE(t.find("Caption"), std::string::npos) << t;
    EXPECT_NE(t.find("Hello there"), std::string::npos) << t;
  }
  if (haveTool("qpdf")) EXPECT_EQ(runCommand("qpdf --check " + shellQuote(from) + " >/dev/null 2>&1"), 0);
  if (havePikepdf()) {
    EXPECT_EQ(pikepdf("print(sum(1 for o in p.objects if isinstance(o, pikepdf.Dictionary) and "
                      "o.get('/Subtype') == '/Type0'))",
                      from),
              "1\n");
  }
}

// A Locked Line (paths.pdf page 1) takes a new width, but its Rect stays
// as the file has it, however far the new width reaches; a Line whose L
// holds three numbers refuses a new rectangle and says why.
TEST_F(ReopenedEdits, LockedWidthKeepsRectAndRefusalsSayWhy) {
  for (const char* width : {"3", "12"}) {
    SCOPED_TRACE(width);
    const std::string file = out(std::string("locked-width-") + width + ".pdf");
    ASSERT_EQ(vexdoc("annot set " + shellQuote(fixture("paths.pdf")) + " " + shellQuote(file) +
                     " --page 1 --index 0 --width " + width),
              0);
    if (havePikepdf()) {
      EXPECT_EQ(pikepdf("a=p.pages[0].obj.Annots[0]\nprint([float(v) for v in a.Rect], float(a.BS.W))", file),
                std::string("[40.0, 290.0, 260.0, 330.0] ") + width + ".0\n");
    }
  }
  std::string err;
  EXPECT_NE(vexdoc("annot set " + shellQuote(fixture("odd.pdf")) + " " + shellQuote(out("short-line.pdf")) +
                       " --page 1 --index 2 --rect 10,100,200,140",
                   &err),
            0);
  EXPECT_NE(err.find("L of four numbers"), std::string::npos) << err;
  EXPECT_EQ(err.find("locked"), std::string::npos) << err;
  EXPECT_LT(sizeOf(out("short-line.pdf")), 0) << "a refused edit writes no file";
  EXPECT_NE(vexdoc("annot set " + shellQuote(fixture("paths.pdf")) + " " + shellQuote(out("locked-rect.pdf")) +
                       " --page 1 --index 0 --rect 10,100,200,140",
                   &err),
            0);
  EXPECT_NE(err.find("Locked"), std::string::npos) << err;
}

}  // namespace
}  // namespace vex
