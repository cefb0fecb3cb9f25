// Page attributes, the page matrix, geometry edits and the page-size cache.
// (The same against pdfinfo on fixtures and corpus: tests/api/page_sizes_test.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "base/object_parser.h"
#include "base/parse_buffer.h"
#include "document/document_model.h"
#include "document/pages/pdf_page.h"
#include "model_file.h"
#include "test_support.h"

using namespace vex;

namespace {

constexpr Fixed26 U = FIXED26_ONE;

PdfObject rectValue(double x0, double y0, double x1, double y1) {
  PdfObject v;
  PdfArray* a = setArrayValue(&v);
  for (double d : {x0, y0, x1, y1}) arrayAppendReal(a, static_cast<Fixed26>(d * U));
  return v;
}

// A page loaded from a direct dictionary (no document objects needed).
struct Page {
  PdfPage page;
  explicit Page(std::initializer_list<std::pair<const char*, PdfObject>> entries) {
    PdfObject d;
    setDictValue(&d);
    for (auto& e : entries) {
      PdfObject v = e.second;
      dictSet(d.dict, e.first, &v);
      clearValue(&v);
    }
    page.load(nullptr, nullptr, &d);
    clearValue(&d);
  }
};

PdfObject intValue(int v) {
  PdfObject o;
  setIntValue(&o, v);
  return o;
}

// Boxes of no area (pages/flat_boxes.pdf, made by make_fixtures.py): a flat
// MediaBox becomes Letter paper, a flat CropBox or one wholly off the
// MediaBox gives way to the MediaBox, as pdftoppm lays such pages out (its
// picture sizes are the oracle where it is installed); a reversed CropBox
// stays as it stands.
TEST(PageAttributes, BoxesOfNoAreaGiveAPage) {
  const struct {
    double media[4], crop[4];
    int32_t width, height;  // hundredths of a unit
    bool likePdftoppm;      // pdftoppm draws the reversed box's MediaBox
  } cases[] = {
      {{0, 0, 612, 792}, {0, 0, 612, 792}, 61200, 79200, true},
      {{0, 0, 800, 600}, {0, 0, 800, 600}, 80000, 60000, true},
      {{0, 0, 600, 800}, {0, 0, 600, 800}, 60000, 80000, true},
      {{0, 0, 400, 400}, {300, 300, 100, 100}, 20000, 20000, false},
  };
  const std::string path = testsupport::fixturePath("pages/flat_boxes.pdf");
  ModelFile f;
  ASSERT_EQ(f.open(path.c_str()), OPEN_OK);
  const bool oracle = testsupport::haveTool("pdftoppm") && testsupport::haveTool("file");
  for (int32_t i = 0; i < 4; ++i) {
    const auto& c = cases[i];
    PdfPage* page = takePage(f.model, i);
    ASSERT_NE(page, nullptr) << i;
    const FixedRect m = page->mediaBox, k = page->cropBox;
    EXPECT_EQ(m.x0, static_cast<Fixed26>(c.media[0] * U)) << i;
    EXPECT_EQ(m.y0, static_cast<Fixed26>(c.media[1] * U)) << i;
    EXPECT_EQ(m.x1, static_cast<Fixed26>(c.media[2] * U)) << i;
    EXPECT_EQ(m.y1, static_cast<Fixed26>(c.media[3] * U)) << i;
    EXPECT_EQ(k.x0, static_cast<Fixed26>(c.crop[0] * U)) << i;
    EXPECT_EQ(k.y0, static_cast<Fixed26>(c.crop[1] * U)) << i;
    EXPECT_EQ(k.x1, static_cast<Fixed26>(c.crop[2] * U)) << i;
    EXPECT_EQ(k.y1, static_cast<Fixed26>(c.crop[3] * U)) << i;
    int32_t w, h;
    measurePageSize(page, &w, &h);
    dropPage(f.model, page);
    EXPECT_EQ(w, c.width) << i;
    EXPECT_EQ(h, c.height) << i;
    if (!oracle || !c.likePdftoppm) continue;
    std::string out;
    const std::string p = std::to_string(i + 1);
    ASSERT_EQ(testsupport::runCommand("pdftoppm -r 72 -f " + p + " -l " + p + " -png " +
                                          testsupport::shellQuote(path) + " | file -",
                                      &out),
              0);
    EXPECT_NE(out.find(std::to_string(w / 100) + " x " + std::to_string(h / 100)), std::string::npos)
        << i << ": " << out;
  }
}

TEST(PageAttributes, RotationIsNormalisedByTrueModulo) {
  const struct {
    int in, out;
  } cases[] = {{-90, 270}, {450, 90}, {-720, 0}, {45, 45}, {360, 0}, {-1, 359}};
  for (const auto& c : cases) {
    Page p({{"MediaBox", rectValue(0, 0, 612, 792)}, {"Rotate", intValue(c.in)}});
    EXPECT_EQ(p.page.rotate, c.out) << c.in;
  }
  // 45 keeps its value and gets the matrix of rotation 0.
  Page p45({{"MediaBox", rectValue(10, 20, 612, 792)}, {"Rotate", intValue(45)}});
  EXPECT_EQ(p45.page.pageMatrix.a, U);
  EXPECT_EQ(p45.page.pageMatrix.e, -10 * U);
}

TEST(PageAttributes, MatrixAndDisplayedSize) {
  Page p({{"MediaBox", rectValue(0, 0, 612, 792)}, {"Rotate", intValue(90)}});
  FixedPoint a = {0, 0}, b = {612 * U, 792 * U}, c = {0, 792 * U};
  mapPoint(p.page.pageMatrix, a);
  mapPoint(p.page.pageMatrix, b);
  mapPoint(p.page.pageMatrix, c);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.y, 612 * U);
  EXPECT_EQ(b.x, 792 * U);
  EXPECT_EQ(b.y, 0);
  EXPECT_EQ(c.x, 792 * U);
  EXPECT_EQ(c.y, 612 * U);
  int32_t w, h;
  measurePageSize(&p.page, &w, &h);
  EXPECT_EQ(w, 79200);
  EXPECT_EQ(h, 61200);
  measurePageSize(nullptr, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  // Half a hundredth rounds up.
  EXPECT_EQ(hundredths(static_cast<Fixed26>(100.125 * U)), 10013);
  EXPECT_EQ(hundredths(static_cast<Fixed26>(100.12 * U)), 10012);
  // Past 2^31 hundredths the length clamps; it wrapped negative (5e9).
  EXPECT_EQ(hundredths(int64_t(5000000000) * U), INT32_MAX);
  EXPECT_EQ(hundredths(-int64_t(5000000000) * U), INT32_MIN);
  EXPECT_EQ(hundredths(FIXED26_MAX), INT32_MAX);
}

TEST(PageAttributes, Boxes) {
  // CropBox clipped to the MediaBox.
  Page clip({{"MediaBox", rectValue(0, 0, 612, 792)}, {"CropBox", rectValue(-10, -10, 700, 900)}});
  EXPECT_EQ(clip.page.cropBox.x0, 0);
  EXPECT_EQ(clip.page.cropBox.x1, 612 * U);
  EXPECT_EQ(clip.page.cropBox.y1, 792 * U);
  // A CropBox and no MediaBox anywhere: the default box for both.
  Page noMedia({{"CropBox", rectValue(0, 0, 100, 100)}});
  EXPECT_EQ(noMedia.page.cropBox.x1, DEFAULT_PAGE_X1);
  EXPECT_EQ(noMedia.page.mediaBox.y1, DEFAULT_PAGE_Y1);
  Page none({});
  EXPECT_EQ(none.page.cropBox.x1, DEFAULT_PAGE_X1);
  // A MediaBox of no area becomes Letter paper (see BoxesOfNoAreaGiveAPage).
  Page zero({{"MediaBox", rectValue(0, 0, 0, 0)}});
  EXPECT_EQ(zero.page.mediaBox.x1, 612 * U);
  EXPECT_EQ(zero.page.cropBox.x1, 612 * U);
  // A reversed CropBox is neither clipped nor replaced.
  Page reversed({{"MediaBox", rectValue(0, 0, 612, 792)}, {"CropBox", rectValue(612, 0, 0, 792)}});
  EXPECT_EQ(reversed.page.cropBox.x0, 612 * U);
  EXPECT_EQ(reversed.page.pageMatrix.e, 0);
  EXPECT_EQ(reversed.page.featureCode(), 0);
}

TEST(PageAttributes, RotateAndRectEdits) {
  const struct {
    int in, out;
  } cases[] = {{45, 0}, {90, 90}, {-90, 270}, {-91, 270}, {450, 90}, {719, 270}, {720, 0}};
  for (const auto& c : cases) {
    Page p({{"MediaBox", rectValue(0, 0, 612, 792)}});
    EXPECT_EQ(p.page.setRotate(c.in), 1);
    EXPECT_EQ(p.page.rotate, c.out) << c.in;
    const PdfObject* r = dictFind(&p.page.dict, "Rotate");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->intValue, c.out);
  }
  Page p({{"MediaBox", rectValue(0, 0, 612, 792)}});
  p.page.setRotate(90);
  FixedPoint ul = {0, 792 * U}, lr = {612 * U, 0};
  mapPoint(p.page.pageMatrix, ul);
  mapPoint(p.page.pageMatrix, lr);
  EXPECT_EQ(ul.x, 792 * U);
  EXPECT_EQ(ul.y, 612 * U);
  EXPECT_EQ(lr.x, 0);
  EXPECT_EQ(lr.y, 0);
  Page q({{"MediaBox", rectValue(0, 0, 612, 792)}});
  const Fixed26 d0 = 10 * U, d1 = -10 * U;
  q.page.changeRect(&d0, &d0, &d1, &d1);
  EXPECT_EQ(q.page.cropBox.x0, 10 * U);
  EXPECT_EQ(q.page.cropBox.y1, 782 * U);
  EXPECT_EQ(q.page.pageMatrix.e, -10 * U);
  EXPECT_EQ(q.page.pageMatrix.f, -10 * U);
  ASSERT_NE(dictFind(&q.page.dict, "CropBox"), nullptr);
  // Deltas that cross x0 over x1: the translation is the smaller coordinate.
  const Fixed26 big = 700 * U, zero = 0;
  q.page.changeRect(&big, &zero, &zero, &zero);
  EXPECT_EQ(q.page.pageMatrix.e, -602 * U);
  EXPECT_EQ(q.page.setParent(nullptr), 0);
}

TEST(PageSizeCache, InsertAndRemove) {
  DocumentModel h;
  PageSizeCache& c = h.pageSizes;
  // Not built: nothing recorded.
  EXPECT_EQ(c.insert(0, 100 * U, 100 * U), 0);
  EXPECT_EQ(c.remove(0), 0);
  EXPECT_EQ(c.count, 0);
  c.count = 3;  // built without records
  EXPECT_EQ(c.insert(5, 100 * U, 200 * U), 1);
  EXPECT_EQ(c.count, 4);
  int32_t w, ht;
  EXPECT_EQ(c.get(0, &w, &ht), 1);
  EXPECT_EQ(w, 10000);
  EXPECT_EQ(c.get(1, &w, &ht), 0);
  c.maxWidth = 5;
  c.maxHeight = 5;
  EXPECT_EQ(c.insert(-4, 1 * U, 2 * U), 1);  // clamped to the front
  EXPECT_EQ(c.maxWidth, 5);                  // kept
  EXPECT_EQ(c.get(0, &w, &ht), 1);
  EXPECT_EQ(ht, 200);
  EXPECT_EQ(c.remove(c.count), 1);  // at the end: drops the last record
  EXPECT_EQ(c.count, 4);
  EXPECT_EQ(c.maxWidth, 0);
  EXPECT_EQ(c.remove(c.count - 1), 1);
  EXPECT_EQ(c.count, 3);
  EXPECT_EQ(c.get(99, &w, &ht), 0);
  EXPECT_EQ(w, 0);
}

}  // namespace
