// Annotations as files from outside the corpus hold them, through the vexdoc
// tool (fixtures made by tests/fixtures/annots/make_real_files.py): direct
// annotations drawn as their indirect twins, arrays longer than 65,536
// items read and written back whole, values without a sound reading given
// a sound default, and a file dictionary that names its file by /UF
// alone. pikepdf, qpdf and pdftoppm read the results.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace vex {
namespace {

using namespace testsupport;

class RealFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  }
  std::string tool() const { return shellQuote(vexdocTool()); }
  static std::string fixture(const char* name) { return shellQuote(fixturePath(std::string("annots/") + name)); }
  static std::string out(const char* name) { return scratchDir() + "/" + name; }
  static bool havePikepdf() { return runCommand("/usr/bin/python3 -c 'import pikepdf' >/dev/null 2>&1") == 0; }
  // Runs a pikepdf script on path; its output, or "(failed)".
  static std::string pikepdf(const std::string& script, const std::string& path) {
    std::string text;
    if (runCommand("/usr/bin/python3 -c " + shellQuote("import pikepdf,sys\np=pikepdf.open(sys.argv[1])\n" + script) +
                       " " + shellQuote(path) + " 2>&1",
                   &text) != 0)
      return "(failed) " + text;
    return text;
  }
};

// Page 1 holds the annotations as direct dictionaries, page 2 the same as
// objects: the pages are drawn alike (the FreeText's "Hello!", the Line's
// caption, the stamp's label), and flattening page 1 draws what flattening
// page 2 draws and leaves no annotation.
TEST_F(RealFiles, DirectAnnotationsAreDrawnAsTheirTwins) {
  const std::string one = out("direct-1.png"), two = out("direct-2.png");
  ASSERT_EQ(runCommand(tool() + " render " + fixture("direct.pdf") + " --page 1 --out " + shellQuote(one) +
                       " >/dev/null 2>&1"),
            0);
  ASSERT_EQ(runCommand(tool() + " render " + fixture("direct.pdf") + " --page 2 --out " + shellQuote(two) +
                       " >/dev/null 2>&1"),
            0);
  std::vector<uint8_t> a, b;
  ASSERT_TRUE(readFile(one, a) && readFile(two, b));
  EXPECT_TRUE(a == b) << "page 1 (direct) is drawn otherwise than page 2 (indirect)";

  const std::string flat1 = out("direct-flat1.pdf"), flat2 = out("direct-flat2.pdf");
  ASSERT_EQ(runCommand(tool() + " flatten " + fixture("direct.pdf") + " " + shellQuote(flat1) +
                       " --page 1 >/dev/null 2>&1"),
            0);
  ASSERT_EQ(runCommand(tool() + " flatten " + fixture("direct.pdf") + " " + shellQuote(flat2) +
                       " --page 2 >/dev/null 2>&1"),
            0);
  if (haveTool("qpdf")) {
    EXPECT_EQ(runCommand("qpdf --check " + shellQuote(flat1) + " >/dev/null 2>&1"), 0);
  }
  if (havePikepdf()) {
    EXPECT_EQ(pikepdf("print(len(p.pages[0].obj.get('/Annots', [])))", flat1), "0\n");
  }
  if (!haveTool("pdftoppm")) return;
  const std::string p1 = out("direct-flat1"), p2 = out("direct-flat2");
  ASSERT_EQ(runCommand("pdftoppm -r 36 -f 1 -l 1 -gray " + shellQuote(flat1) + " " + shellQuote(p1)), 0);
  ASSERT_EQ(runCommand("pdftoppm -r 36 -f 2 -l 2 -gray " + shellQuote(flat2) + " " + shellQuote(p2)), 0);
  std::vector<uint8_t> f1, f2;
  ASSERT_TRUE(readFile(p1 + "-1.pgm", f1) && readFile(p2 + "-2.pgm", f2));
  EXPECT_TRUE(f1 == f2) << "the flattened direct page differs from the flattened twin";
  // Something was drawn: the page is not blank.
  size_t dark = 0;
  for (size_t i = 20; i < f1.size(); ++i) dark += f1[i] < 128 ? 1 : 0;
  EXPECT_GT(dark, 100u);
}

// The XFDF of page 1 (direct) is that of page 2 (the twins) but for the page
// number: a FreeText without DA exports the DA its drawing uses, one with a
// DA and a border of width 2 its rewritten DA and width="2.0000".
TEST_F(RealFiles, DirectAnnotationsExportAsTheirTwins) {
  std::string xfdf;
  ASSERT_EQ(runCommand(tool() + " xfdf " + fixture("direct.pdf") + " 2>/dev/null", &xfdf), 0);
  // The annotation elements of each page, in order, without the page number.
  std::vector<std::string> pages[2];
  for (size_t at = xfdf.find("<annots>\n"); at != std::string::npos;) {
    const size_t start = xfdf.find('<', at + 1);
    if (start == std::string::npos || xfdf.compare(start, 9, "</annots>") == 0) break;
    const size_t space = xfdf.find(' ', start);
    const std::string tag = xfdf.substr(start + 1, space - start - 1);
    const size_t end = xfdf.find("</" + tag + ">", start);
    ASSERT_NE(end, std::string::npos) << tag << " is not closed: " << xfdf;
    std::string element = xfdf.substr(start, end - start);
    const size_t page = element.find(" page=\"");
    ASSERT_NE(page, std::string::npos) << element;
    const int number = element[page + 7] - '0';
    ASSERT_TRUE(number == 0 || number == 1) << element;
    element.erase(page, 9);
    pages[number].push_back(element);
    at = end;
  }
  ASSERT_EQ(pages[0].size(), 4u) << xfdf;  // the stamp exports nothing
  EXPECT_EQ(pages[0], pages[1]);
  EXPECT_NE(pages[0][0].find("<defaultappearance>0 g</defaultappearance>"), std::string::npos) << pages[0][0];
  EXPECT_NE(pages[0][3].find("width=\"2.0000\""), std::string::npos) << pages[0][3];
  EXPECT_NE(pages[0][3].find("<defaultappearance>/VXF001 10.000000 Tf 0 0 1 rg</defaultappearance>"),
            std::string::npos)
      << pages[0][3];
}

// annot export of each direct annotation of page 1 writes the dictionary
// Annots holds for it, as an indirect annotation's is written: pikepdf
// reads the exported text and finds the file's entries without P, AP, AS,
// StructParent, OC, Popup, IRT and R.
TEST_F(RealFiles, DirectAnnotationsExportTheirDictionaries) {
  if (!havePikepdf()) GTEST_SKIP() << "pikepdf missing";
  const std::string compare =
      "d=p.pages[0].Annots[int(sys.argv[2])]\n"
      "e=pikepdf.Object.parse(open(sys.argv[3],'rb').read())\n"
      "drop={'/P','/AP','/AS','/StructParent','/OC','/Popup','/IRT','/R'}\n"
      "import decimal\n"
      "def n(v):\n"
      "  if isinstance(v,pikepdf.Array): return [n(x) for x in v]\n"
      "  if isinstance(v,pikepdf.Dictionary): return {k:n(x) for k,x in v.items()}\n"
      "  if isinstance(v,(int,decimal.Decimal)) and not isinstance(v,bool): return float(v)\n"
      "  return repr(v)\n"
      "want={k:n(v) for k,v in d.items() if k not in drop}\n"
      "got={k:n(v) for k,v in e.items()}\n"
      "print('same' if want==got else '%s != %s' % (got,want))\n";
  int32_t exported = 0;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    std::string bytes;
    ASSERT_EQ(runCommand(tool() + " annot export " + fixture("direct.pdf") + " --page 1 --index " +
                             std::to_string(i) + " 2>/dev/null",
                         &bytes),
              0);
    const std::string data = out("direct-export.dat");
    ASSERT_TRUE(writeFile(data, bytes));
    std::string verdict;
    ASSERT_EQ(runCommand("/usr/bin/python3 -c " +
                             shellQuote("import pikepdf,sys\np=pikepdf.open(sys.argv[1])\n" + compare) + " " +
                             fixture("direct.pdf") + " " + std::to_string(i) + " " + shellQuote(data) + " 2>&1",
                         &verdict),
              0);
    EXPECT_EQ(verdict, "same\n");
    ++exported;
  }
  EXPECT_EQ(exported, 5);
}

// find searches the text vexdoc text prints, the text of generated
// appearances included: a direct FreeText without an appearance, and a
// text field without one.
TEST_F(RealFiles, FindSearchesTheTextTextPrints) {
  struct Case {
    std::string path;
    const char* key;
  };
  const Case cases[] = {{fixture("direct.pdf"), "Hello"},
                        {shellQuote(fixturePath("forms/no-appearance.pdf")), "Mountain Lion"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::string text, found;
    ASSERT_EQ(runCommand(tool() + " text " + c.path + " --page 1 2>/dev/null", &text), 0);
    ASSERT_NE(text.find(c.key), std::string::npos) << text;
    ASSERT_EQ(runCommand(tool() + " find " + c.path + " --page 1 " + shellQuote(c.key) + " 2>/dev/null", &found), 0);
    EXPECT_EQ(found.rfind("matches: 1\n", 0), 0u) << found;
  }
}

// A direct Ink has no dictionary the writer can read its InkList from: the
// strokes it loaded are written, as its twin's dictionary holds them.
TEST_F(RealFiles, DirectInkExportsItsStrokes) {
  std::string xfdf;
  ASSERT_EQ(runCommand(tool() + " xfdf " + fixture("direct_ink.pdf") + " 2>/dev/null", &xfdf), 0);
  std::string inks[2];
  size_t at = 0;
  for (std::string& ink : inks) {
    const size_t start = xfdf.find("<ink ", at);
    ASSERT_NE(start, std::string::npos) << xfdf;
    const size_t end = xfdf.find("</ink>", start);
    ASSERT_NE(end, std::string::npos) << "not closed: " << xfdf;
    ink = xfdf.substr(start, end - start);
    const size_t page = ink.find(" page=\"");
    ASSERT_NE(page, std::string::npos) << ink;
    ink.erase(page, 9);
    at = end;
  }
  EXPECT_EQ(inks[0], inks[1]);
  EXPECT_NE(inks[0].find("<gesture>50.0000,50.0000;120.0000,300.0000;200.0000,80.0000</gesture>\n"
                         "<gesture>250.0000,350.0000;350.0000,250.0000</gesture>"),
            std::string::npos)
      << inks[0];
}

// Changes to direct annotations give each an object of its own (the Annots
// entry becomes a reference to it, in the same update) and are then made as
// for the indirect twins on page 2: one after the other on each page,
// check_direct_change.py compares the saved dictionaries (the other
// annotations and page entries unchanged) and what pdftoppm draws, and the
// tool draws page 1 as it draws the twins' page.
TEST_F(RealFiles, DirectAnnotationsTakeChangesAsTheirTwins) {
  // Annotation index and the options of annot set, made in this order (the
  // Line first: the twin's Line changed in a later run than the one that
  // gave it its appearance loses its caption, a fault of the twin's path).
  const std::pair<int, const char*> changes[] = {
      {1, "--rect 30,190,350,250 --width 3"},                 // Line: points moved, width
      {0, "--color 00FF00"},                                  // FreeText: border and DA colour
      {3, "--rect 250,50,370,150 --fill FFFF00 --dash 4,2"},  // Square
  };
  std::string direct = fixture("direct.pdf"), twin = direct, said;
  for (size_t i = 0; i < sizeof changes / sizeof changes[0]; ++i) {
    const std::string options = " --index " + std::to_string(changes[i].first) + " " + changes[i].second;
    const std::string d = shellQuote(out(("direct-set" + std::to_string(i) + ".pdf").c_str()));
    const std::string t = shellQuote(out(("twin-set" + std::to_string(i) + ".pdf").c_str()));
    ASSERT_EQ(runCommand(tool() + " annot set " + direct + " " + d + " --page 1" + options + " 2>&1", &said), 0)
        << changes[i].second << ": " << said;
    ASSERT_EQ(runCommand(tool() + " annot set " + twin + " " + t + " --page 2" + options + " 2>&1", &said), 0)
        << changes[i].second << ": " << said;
    direct = d;
    twin = t;
  }
  if (haveTool("qpdf")) {
    EXPECT_EQ(runCommand("qpdf --check " + direct + " >/dev/null 2>&1"), 0);
  }
  const std::string one = out("direct-set-1.png"), two = out("direct-set-2.png");
  ASSERT_EQ(runCommand(tool() + " render " + direct + " --page 1 --dpi 36 --out " + shellQuote(one) + " >/dev/null 2>&1"),
            0);
  ASSERT_EQ(runCommand(tool() + " render " + twin + " --page 2 --dpi 36 --out " + shellQuote(two) + " >/dev/null 2>&1"),
            0);
  std::vector<uint8_t> a, b;
  ASSERT_TRUE(readFile(one, a) && readFile(two, b));
  EXPECT_TRUE(a == b) << "the changed direct annotations are drawn otherwise than their twins";
  if (havePikepdf() && haveTool("pdftoppm")) {
    std::string verdict;
    const std::string check = std::string(VEX_SOURCE_DIR) + "/tests/annots/check_direct_change.py";
    ASSERT_EQ(runCommand("/usr/bin/python3 " + shellQuote(check) + " " + fixture("direct.pdf") + " " + direct + " " +
                             twin + " 0,1,3 2>&1",
                         &verdict),
              0)
        << verdict;
    EXPECT_EQ(verdict, "ok\n");
  }

  // Moved to page 2: the object is listed there, page 1 keeps the other four
  // as they were.
  const std::string moved = out("direct-moved.pdf");
  ASSERT_EQ(runCommand(tool() + " annot move " + fixture("direct.pdf") + " " + shellQuote(moved) +
                       " --page 1 --index 1 --to 2 >/dev/null 2>&1"),
            0);
  if (haveTool("qpdf")) {
    EXPECT_EQ(runCommand("qpdf --check " + shellQuote(moved) + " >/dev/null 2>&1"), 0);
  }
  if (!havePikepdf()) return;
  EXPECT_EQ(pikepdf("one,two=p.pages[0].obj.Annots,p.pages[1].obj.Annots\n"
                    "print([str(a.NM) for a in one], [a.is_indirect for a in one], len(two), str(two[-1].NM),"
                    " two[-1].is_indirect, '/N' in two[-1].AP)",
                    moved),
            "['freetext', 'stamp', 'square', 'freetext-da'] [False, False, False, False] 6 line True True\n");
}

// 70,000 numbers in one InkList path and 8,500 quads (both past 65,536
// items): exported and written back whole after an edit.
TEST_F(RealFiles, LongArraysAreKeptWhole) {
  std::string xfdf;
  ASSERT_EQ(runCommand(tool() + " xfdf " + fixture("large.pdf") + " 2>/dev/null", &xfdf), 0);
  const size_t coords = xfdf.find("coords=\"");
  ASSERT_NE(coords, std::string::npos);
  const size_t end = xfdf.find('"', coords + 8);
  size_t commas = 0;
  for (size_t i = coords + 8; i < end; ++i) commas += xfdf[i] == ',' ? 1 : 0;
  EXPECT_EQ(commas + 1, 68000u);
  EXPECT_EQ(xfdf.find("<gesture></gesture>"), std::string::npos);

  const std::string saved = out("large-set.pdf");
  ASSERT_EQ(runCommand(tool() + " annot set " + fixture("large.pdf") + " " + shellQuote(saved) +
                       " --page 1 --index 0 --color 00FF00 >/dev/null 2>&1"),
            0);
  if (haveTool("qpdf")) {
    EXPECT_EQ(runCommand("qpdf --check " + shellQuote(saved) + " >/dev/null 2>&1"), 0);
  }
  if (!havePikepdf()) return;
  EXPECT_EQ(pikepdf("a=p.pages[0].Annots\n"
                    "print(len(a[0].InkList), len(a[0].InkList[0]), a[0].InkList[0][0], len(a[1].QuadPoints))",
                    saved),
            "1 70000 100 68000\n");
}

// An Ink without Rect (with or without its own appearance) exports the
// rectangle of its strokes; a Line whose L holds three numbers keeps its
// Rect; a 1 x 1 text field is filled with a positive font size.
TEST_F(RealFiles, OutOfRangeValuesGetSoundDefaults) {
  std::string xfdf;
  ASSERT_EQ(runCommand(tool() + " xfdf " + fixture("odd.pdf") + " 2>/dev/null", &xfdf), 0);
  EXPECT_EQ(xfdf.find("2147483648"), std::string::npos) << xfdf;
  size_t inks = 0;
  for (size_t at = xfdf.find("<ink page=\"0\" rect=\"9.5000,9.5000,110.5000,60.5000\""); at != std::string::npos;
       at = xfdf.find("<ink page=\"0\" rect=\"9.5000,9.5000,110.5000,60.5000\"", at + 1))
    ++inks;
  EXPECT_EQ(inks, 2u) << xfdf;
  // The Ink with neither Rect nor InkList: no rect attribute at all.
  EXPECT_NE(xfdf.find("<ink page=\"0\" flags=\"\""), std::string::npos) << xfdf;
  std::string listing;
  ASSERT_EQ(runCommand(tool() + " annots " + fixture("odd.pdf") + " 2>&1", &listing), 0);
  EXPECT_NE(listing.find("Line/4 obj=8/0 Rect=[10 200 200 220]"), std::string::npos) << listing;

  const std::string filled = out("odd-filled.pdf");
  ASSERT_EQ(runCommand(tool() + " fill " + fixture("odd.pdf") + " " + shellQuote(filled) + " tiny=hello >/dev/null 2>&1"),
            0);
  if (!havePikepdf()) return;
  const std::string sizes = pikepdf(
      "import re\n"
      "ap=p.Root.AcroForm.Fields[0].AP.N.read_bytes().decode('latin-1')\n"
      "print(sorted(set(float(s) for s in re.findall(r'([-0-9.]+) Tf', ap))))",
      filled);
  EXPECT_EQ(sizes, "[1.0]\n");
}

// A file dictionary with /UF and /EF but no /F: its name and its 15
// bytes, in the annotation and among the document's embedded files.
TEST_F(RealFiles, UnicodeNameAloneNamesTheEmbeddedFile) {
  std::string listing;
  ASSERT_EQ(runCommand(tool() + " annots " + fixture("uf_only_file.pdf") + " 2>&1", &listing), 0);
  EXPECT_NE(listing.find("FS=\"only-uf.txt\""), std::string::npos) << listing;
  const std::string extracted = out("only-uf.txt");
  ASSERT_EQ(runCommand(tool() + " media " + fixture("uf_only_file.pdf") + " --page 1 --extract 0 " + shellQuote(extracted) +
                       " >/dev/null 2>&1"),
            0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(readFile(extracted, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "fifteen bytes!\n");
  std::string xfdf;
  ASSERT_EQ(runCommand(tool() + " xfdf " + fixture("uf_only_file.pdf") + " 2>/dev/null", &xfdf), 0);
  EXPECT_NE(xfdf.find("<fileattachment page=\"0\""), std::string::npos) << xfdf;
  EXPECT_NE(xfdf.find("file=\"only-uf.txt\""), std::string::npos) << xfdf;
  const std::string document = out("only-uf-document.txt");
  ASSERT_EQ(runCommand(tool() + " files " + fixture("uf_only_file.pdf") + " --extract 0 " + shellQuote(document) +
                       " >/dev/null 2>&1"),
            0);
  ASSERT_TRUE(readFile(document, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "fifteen bytes!\n");
  if (haveTool("pdfdetach")) {
    std::string theirs;
    ASSERT_EQ(runCommand("pdfdetach -list " + fixture("uf_only_file.pdf") + " 2>/dev/null", &theirs), 0);
    EXPECT_NE(theirs.find("only-uf.txt"), std::string::npos);
  }
}

}  // namespace
}  // namespace vex
