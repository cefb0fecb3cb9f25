// Links and stamps made on every page of annot_pages.pdf (rotations 0-270,
// a CropBox off the origin, Annots absent, direct and indirect), saved and
// read back by independent tools: qpdf --check, pikepdf for the entries,
// mutool for the link targets and bounds, pdftoppm for where a bitmap
// stamp's image lands.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "annot_edit_doc.h"
#include "base/mem.h"
#include "document/create/image_objects.h"
#include "editing/annot_link.h"
#include "editing/annot_stamp_create.h"
#include "editing/page_annots.h"

namespace vex {
namespace {

using namespace annotedit;
using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::shellQuote;

const char kPython[] = "/usr/bin/python3";

std::string oracles() { return std::string(VEX_SOURCE_DIR) + "/tests/editing/annot_oracles.py"; }

// Lines of the oracle's "entries" listing.
std::vector<std::string> entryLines(const std::string& path) {
  std::string out;
  std::vector<std::string> lines;
  // A failed oracle run yields an empty list rather than an error, so callers have to check for
  // lines before they compare any.
  if (runCommand(std::string(kPython) + " " + shellQuote(oracles()) + " entries " + shellQuote(path), &out) != 0)
    return lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Gives the rectangle in points as one comma-separated word, so it can go into a shell command
// unquoted: kBitmap becomes 160,150,280,210.
std::string rectText(const FixedRect& r) {
  char text[128];
  std::snprintf(text, sizeof text, "%g,%g,%g,%g", toPoints(r.x0), toPoints(r.y0), toPoints(r.x1), toPoints(r.y1));
  return text;
}

// The rectangles every page gets, in page coordinates (inside the
// smallest displayed page, 300 x 400).
const FixedRect kGoto = rectOf(50, 60, 150, 110);
const FixedRect kUri = rectOf(200, 60, 260, 90);
const FixedRect kStamp = rectOf(50, 150, 150, 200);
const FixedRect kBitmap = rectOf(160, 150, 280, 210);

// What the tests need after the document object is gone: the saved file, and for each page its
// rotation and its annotation count before anything was added. Both vectors are indexed by page
// number.
struct Made {
  std::string path;
  std::vector<int32_t> rotation;
  std::vector<int32_t> before;
};

// Every creator on every page, then an incremental save.
Made makeAll(const char* name) {
  // The checks here are EXPECT, since gtest's ASSERT macros can only be used in functions
  // returning void. After a failure the function therefore goes on and still returns a Made.
  Made made;
  AnnotEditDoc d;
  EXPECT_TRUE(d.open("annot_pages.pdf", name));
  // One image object serves the bitmap stamps of all pages.
  const ObjectRef image = newImageJpegFile(d.doc(), testsupport::fixturePath("editing/stamp.jpg").c_str(), false);
  EXPECT_NE(image.objNum, 0);
  const int32_t n = d.pageCount();
  std::vector<PdfPage*> pages;
  // All pages are loaded before anything is added, because the link on page i needs the pointer to
  // page i + 1 as its target.
  for (int32_t i = 0; i < n; ++i) pages.push_back(d.page(i));
  for (int32_t i = 0; i < n; ++i) {
    PdfPage* p = pages[static_cast<size_t>(i)];
    made.rotation.push_back(p->rotate);
    made.before.push_back(p->annotCount);
    // The modulo makes the last page link back to page 0, so every page has a target in the same
    // document.
    EXPECT_TRUE(addAnnotGoto(p, kGoto, pages[static_cast<size_t>((i + 1) % n)], fromPoints(700)));
    EXPECT_TRUE(addAnnotURI(p, kUri, ("https://example.com/p" + std::to_string(i)).c_str()));
    // Steps of four give neighbouring pages different stamp names. EntriesOnEveryPage computes the
    // same index, so change both together.
    EXPECT_TRUE(addAnnotStamp(p, kStamp, i * 4));
    EXPECT_TRUE(addAnnotBitmap(p, image, kBitmap));
    // The four calls must append in this order, goto, URI, stamp, bitmap, since EntriesOnEveryPage
    // finds each one by its position after the old annotations.
    EXPECT_EQ(p->annotCount, made.before.back() + 4);
  }
  EXPECT_TRUE(d.save());
  made.path = d.path;
  return made;
}

// Checks the stored dictionaries through pikepdf. Rectangles are matched only by their key here;
// the tests below check their values.
TEST(AnnotCreate, EntriesOnEveryPage) {
  const Made m = makeAll("created.pdf");
  EXPECT_EQ(qpdfProblems(m.path), "");
  if (!haveTool(kPython)) GTEST_SKIP() << "no Debian python3 for pikepdf";
  const std::vector<std::string> lines = entryLines(m.path);
  ASSERT_FALSE(lines.empty());
  for (size_t i = 0; i < m.rotation.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    // The trailing space keeps page 1 from also collecting the lines of a page 10.
    const std::string page = std::to_string(i) + " ";
    std::vector<std::string> mine;
    for (const std::string& l : lines)
      if (l.rfind(page, 0) == 0) mine.push_back(l.substr(page.size()));
    // One line on the Annots array itself, the old annotations and the four new ones make before +
    // 5.
    ASSERT_EQ(mine.size(), static_cast<size_t>(m.before[i] + 5));
    // The array must end up indirect on every page, whether the fixture had it absent, direct or
    // indirect.
    EXPECT_EQ(mine[0], "annots indirect");
    const size_t k = static_cast<size_t>(m.before[i]) + 1;
    const std::string self = " P=page" + std::to_string(i);
    const std::string border = " H=/I Border=[0 0 0] BS=<<S=/S Type=/Border W=0>>";
    const std::string next = "page" + std::to_string((i + 1) % m.rotation.size());
    // Links: no F, no AP.
    EXPECT_NE(mine[k].find("/Link Rect="), std::string::npos) << mine[k];
    // The top position stays 700, as passed to addAnnotGoto, whatever the rotation of the linking
    // page.
    EXPECT_NE(mine[k].find(border + " Dest=[" + next + " /FitH 700]" + self), std::string::npos) << mine[k];
    EXPECT_NE(mine[k + 1].find(border + " A=<<S=/URI URI=https://example.com/p" + std::to_string(i) + ">>" + self),
              std::string::npos)
        << mine[k + 1];
    for (size_t j : {k, k + 1}) {
      EXPECT_EQ(mine[j].find(" F="), std::string::npos) << mine[j];
      EXPECT_EQ(mine[j].find(" AP="), std::string::npos) << mine[j];
    }
    // 20 is Print (4) plus NoRotate (16). A standard stamp gets NoRotate only on a rotated page,
    // while the bitmap stamp below has plain Print on every page.
    const std::string f = m.rotation[i] != 0 ? "F=20" : "F=4";
    EXPECT_NE(mine[k + 2].find("/Stamp " + f + " Rect="), std::string::npos) << mine[k + 2];
    // The expected name comes from the library's own lookup, so this shows only that index and
    // entry agree. StandardStampNamesAndRows checks the names against literals.
    EXPECT_NE(mine[k + 2].find(std::string(" Name=/") + standardStampName(static_cast<int32_t>(i) * 4) + self),
              std::string::npos)
        << mine[k + 2];
    EXPECT_NE(mine[k + 3].find("/Stamp F=4 Rect="), std::string::npos) << mine[k + 3];
    EXPECT_NE(mine[k + 3].find(" Name=/#vximg IT=/StampImage C=[0 0 0] AP=<<N=form>>" + self), std::string::npos)
        << mine[k + 3];
  }
}

TEST(AnnotCreate, LinkOnRotatedPageIsStoredInUserSpace) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "rot90.pdf"));
  PdfPage* p = d.page(1);
  ASSERT_EQ(p->rotate, 90);
  ASSERT_TRUE(addAnnotURI(p, rectOf(0, 0, 100, 50), "u"));
  PdfValue a = d.load(p->annots[p->annotCount - 1]->annotObjNum());
  // On this page a displayed point (x, y) is stored as (612 - y, x). The heights 0 to 50 become x
  // from 612 down to 562, and the widths 0 to 100 become y from 0 to 100.
  EXPECT_EQ(rectEntry(a->dict, "Rect"), (std::vector<double>{562, 0, 612, 100}));
}

TEST(AnnotCreate, MutoolListsTheLinksAsGiven) {
  if (!haveTool("mutool")) GTEST_SKIP() << "no mutool";
  const Made m = makeAll("links.pdf");
  const std::string script = testsupport::scratchDir() + "/links.js";
  // mutool measures y downwards from the top, so the script subtracts from the page height: on a
  // page 400 high, 310 to 340 becomes 60 to 90. A target without a URI scheme is an internal link
  // and is resolved to its page index, whether resolveLink returns an object or a plain number.
  ASSERT_TRUE(testsupport::writeFile(script,
                                     "var doc = new Document(scriptArgs[0]);\n"
                                     "for (var i = 0; i < doc.countPages(); ++i) {\n"
                                     "  var page = doc.loadPage(i);\n"
                                     "  var h = page.bound()[3];\n"
                                     "  var links = page.getLinks();\n"
                                     "  for (var k = 0; k < links.length; ++k) {\n"
                                     "    var b = links[k].bounds;\n"
                                     "    var to = links[k].uri;\n"
                                     "    if (!/^[a-z]+:/.test(to)) {\n"
                                     "      var at = doc.resolveLink(to);\n"
                                     "      to = typeof at == 'object' ? at.page : at;\n"
                                     "    }\n"
                                     "    print(i + ' ' + [b[0], h - b[3], b[2], h - b[1]].map(function (v) {\n"
                                     "      return v.toFixed(2); }).join(',') + ' ' + to);\n"
                                     "  }\n"
                                     "}\n"));
  std::string out;
  ASSERT_EQ(runCommand("mutool run " + shellQuote(script) + " " + shellQuote(m.path), &out), 0);
  std::string want;
  const size_t n = m.rotation.size();
  // Two decimals, to match toFixed(2) in the script, because the outputs are compared as text.
  auto fixed2 = [](const FixedRect& r) {
    char t[96];
    std::snprintf(t, sizeof t, "%.2f,%.2f,%.2f,%.2f", toPoints(r.x0), toPoints(r.y0), toPoints(r.x1), toPoints(r.y1));
    return std::string(t);
  };
  for (size_t i = 0; i < n; ++i) {
    want += std::to_string(i) + " " + fixed2(kGoto) + " " + std::to_string((i + 1) % n) + "\n";
    want += std::to_string(i) + " " + fixed2(kUri) + " https://example.com/p" + std::to_string(i) + "\n";
  }
  // The whole listing is compared, so a surplus link or a different order fails as well.
  EXPECT_EQ(out, want);
}

TEST(AnnotCreate, StandardStampNamesAndRows) {
  struct Case {
    int32_t index;
    const char* name;
  };
  // 22 is the last index with a name of its own; 23, a negative and a huge index all fall back to
  // Draft.
  const Case cases[] = {{0, "Draft"},  {6, "NotForPublicRelease"}, {13, "ForPublicRelease"}, {22, "InformationOnly"},
                        {23, "Draft"}, {-1, "Draft"},               {1 << 30, "Draft"}};
  for (const Case& c : cases) EXPECT_STREQ(standardStampName(c.index), c.name) << c.index;
  // On a page rotated by 90 the stamp keeps the caller's size, anchored at
  // the mapped upper-left corner: page (50, 200) is user (412, 50).
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "stamp90.pdf"));
  PdfPage* p = d.page(1);
  ASSERT_TRUE(addAnnotStamp(p, kStamp, 99));
  PdfValue a = d.load(p->annots[p->annotCount - 1]->annotObjNum());
  // The box is still 100 wide and 50 high, hanging down and to the right from (412, 50). Mapping
  // it the way links are mapped would have swapped the sides.
  EXPECT_EQ(rectEntry(a->dict, "Rect"), (std::vector<double>{412, 0, 512, 50}));
  EXPECT_EQ(nameEntry(a->dict, "Name"), "Draft");
  EXPECT_EQ(number(dictFind(a->dict, "F")), 20);
}

// The decoded bytes of a stream object.
std::string decoded(AnnotEditDoc* d, int32_t objNum) {
  PdfValue v = d->load(objNum);
  // Failures come back as readable text, so they show up in the caller's comparison.
  if (v->kind != KIND_STREAM) return "(not a stream)";
  uint8_t* data = nullptr;
  int32_t length = 0;
  if (!isOk(d->doc()->decodeStream(v->stream, 1 << 20, &data, &length))) return "(undecodable)";
  std::string s(reinterpret_cast<char*>(data), static_cast<size_t>(length));
  // The decoded buffer belongs to the caller and is freed once the string holds a copy.
  memFree(data);
  return s;
}

TEST(AnnotCreate, BitmapStampForm) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "bitmap.pdf"));
  PdfPage* p = d.page(0);
  const ObjectRef image = newImageJpegFile(d.doc(), testsupport::fixturePath("editing/stamp.jpg").c_str(), false);
  // A comma locale must not reach the numbers.
  const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const bool made = addAnnotBitmap(p, image, rectOf(100, 100, 300, 200));
  // Despite its name, old only tells whether the comma locale could be set; it is null where that
  // locale is not installed, and the numbers are then written under the unchanged one. The reset
  // comes before the ASSERT, which would otherwise leave the test early and pass the comma locale
  // on to later tests.
  if (old != nullptr) std::setlocale(LC_NUMERIC, "C");
  ASSERT_TRUE(made);
  PdfValue a = d.load(p->annots[p->annotCount - 1]->annotObjNum());
  const PdfObject* ap = dictFind(a->dict, "AP");
  ASSERT_NE(ap, nullptr);
  const int32_t form = dictFind(ap->dict, "N")->objNum;
  // An image fills the unit square, so the matrix scales it by 300 - 100 = 200 and 200 - 100 =
  // 100, then moves it to (100, 100).
  EXPECT_EQ(decoded(&d, form),
            "q\r\n200.00000000 0.00000000 0.00000000 100.00000000 100.00000000 100.00000000 cm\r\n/i0 Do\r\nQ\r\n");
  PdfValue f = d.load(form);
  // The form is drawn in page coordinates, so its BBox is the caller's rectangle and does not
  // start at the origin.
  EXPECT_EQ(rectEntry(&f->stream->dict, "BBox"), (std::vector<double>{100, 100, 300, 200}));
  const PdfObject* res = dictFind(&f->stream->dict, "Resources");
  ASSERT_NE(res, nullptr);
  ASSERT_EQ(res->kind, KIND_DICT);  // direct, naming the image i0
  const PdfObject* xo = dictFind(res->dict, "XObject");
  ASSERT_NE(xo, nullptr);
  ASSERT_EQ(xo->kind, KIND_DICT);
  EXPECT_EQ(dictFind(xo->dict, "i0")->objNum, image.objNum);
}

TEST(AnnotCreate, BitmapStampIsUprightInTheCallersRectangle) {
  if (!haveTool(kPython) || !haveTool("pdftoppm")) GTEST_SKIP() << "no pdftoppm or Debian python3";
  const Made m = makeAll("placed.pdf");
  for (size_t i = 0; i < m.rotation.size(); ++i) {
    std::string out;
    ASSERT_EQ(runCommand(std::string(kPython) + " " + shellQuote(oracles()) + " stamp-diff " + shellQuote(m.path) +
                             " " + std::to_string(i) + " " + rectText(kBitmap) + " " +
                             shellQuote(testsupport::fixturePath("editing/stamp.jpg")),
                         &out),
              0);
    // Testing each page separately covers all rotations, and the message names the one that
    // failed.
    EXPECT_LT(std::stod(out), 2.0) << "page " << i << " rotation " << m.rotation[i];
  }
}

// Comparing whole files also catches an object that a refused call stored without adding it to a
// page's annotations.
TEST(AnnotCreate, RefusalsChangeNothing) {
  // The same pages opened twice, once with every refused call: the later
  // saves are the same bytes (opening a page may store appearances the
  // annotation classes generate; that is in both).
  auto run = [](const char* name, bool refuse) {
    AnnotEditDoc d;
    EXPECT_TRUE(d.open("annot_pages.pdf", name));
    PdfPage* closed = d.page(0, false);
    PdfPage* open = d.page(1);
    AnnotEditDoc other;
    // Opened in both runs, under a prefixed name so that its output is kept apart from the file
    // being compared.
    EXPECT_TRUE(other.open("annot_pages.pdf", std::string("other_") + name));
    PdfPage* foreign = other.page(0);
    const int32_t before = open->annotCount;
    if (refuse) {
      EXPECT_FALSE(addAnnotGoto(closed, kGoto, open, 0));
      EXPECT_FALSE(addAnnotGoto(open, kGoto, nullptr, 0));
      // Object numbers have meaning only within one document, so a page of another one cannot be a
      // target.
      EXPECT_FALSE(addAnnotGoto(open, kGoto, foreign, 0));
      EXPECT_FALSE(addAnnotURI(closed, kUri, "x"));
      EXPECT_FALSE(addAnnotURI(open, kUri, nullptr));
      EXPECT_FALSE(addAnnotStamp(closed, kStamp, 1));
      // Object number 0 never denotes a usable object in a PDF, so it stands for no image. The
      // next call has a nonzero number but a closed page.
      EXPECT_FALSE(addAnnotBitmap(open, {0, 0}, kBitmap));
      EXPECT_FALSE(addAnnotBitmap(closed, {5, 0}, kBitmap));
    }
    EXPECT_EQ(open->annotCount, before);
    EXPECT_TRUE(d.save());
    return fileBytes(d.path);
  };
  // This relies on a save giving the same bytes for the same content, whatever the file is called.
  EXPECT_EQ(run("refused.pdf", true), run("refused_plain.pdf", false));
}

}  // namespace
}  // namespace vex
