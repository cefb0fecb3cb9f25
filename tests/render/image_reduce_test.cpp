// JPEG images drawn far smaller than their size are decoded smaller by the
// JPEG decoder itself: the decoded bitmap follows the drawn size (at least one
// sample per device pixel), a larger later draw of the same image decodes it
// finer again, and the page stays what the full-size decode gives within the
// rendering bar (mean under 1, 99.5% of pixels within 24) and agrees with the
// reference renderers.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "color/images/pdf_image.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"
#include "document/services/services.h"
#include "fixture_pages.h"
#include "page_oracle.h"
#include "raster/bitmap_device.h"
#include "render/content/image_access.h"
#include "render/draw/page_raster.h"
#include "render/draw/rgba_device.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

constexpr const char* kFixture = "render/jpeg_small.pdf";

struct Engine {
  EngineContext engine;
  Engine() {
    installDrawing(&engine);
  }
};

struct Decoded {
  int32_t reduce, width, height;
  bool operator==(const Decoded& o) const { return reduce == o.reduce && width == o.width && height == o.height; }
};

std::ostream& operator<<(std::ostream& os, const Decoded& d) {
  return os << "1/" << d.reduce << " " << d.width << " x " << d.height;
}

// Runs the page (0-based) at dpi as the page rendering does and reports what
// the images A, B and C hold afterwards, and the size of C's soft mask.
void runAndInspect(FixtureFile* file, int32_t index, double dpi, Decoded out[3], int32_t maskSize[2]) {
  PdfPage* page = file->takePage(index);
  ASSERT_NE(page, nullptr);
  int32_t w, h;
  Matrix m;
  ASSERT_TRUE(pageRasterGeometry(*page, dpi, &w, &h, &m));
  InPlaceBitmapDevice bitmap(w, h, 0xFFFFFFFF);
  ASSERT_TRUE(page->loadContent(nullptr));
  {
    RgbaDevice device(&bitmap, 1);
    EXPECT_EQ(page->runPageContent(&device, m, true, nullptr), 0);
  }
  const char* names[3] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    ResourceEntry* e = findResourceByName(&page->resources->xobjects, names[i]);
    ASSERT_NE(e, nullptr);
    PdfImage* image = imageOfXObject(e->xobject);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->colorBitmap, nullptr) << names[i];
    out[i] = {image->colorReduce, image->colorBitmap->width, image->colorBitmap->height};
    if (i == 2) {
      ASSERT_NE(image->softMaskImage, nullptr);
      ASSERT_NE(image->softMaskImage->maskBitmap, nullptr);
      maskSize[0] = image->softMaskImage->maskBitmap->width;
      maskSize[1] = image->softMaskImage->maskBitmap->height;
    }
  }
  page->unloadContent();
  file->dropPage(page);
}

TEST(JpegDrawnSmall, DecodedAtTheDrawnSize) {
  Engine e;
  FixtureFile file;
  ASSERT_EQ(file.open(testsupport::fixturePath(kFixture).c_str(), &e.engine), OPEN_OK);
  // A (640 x 480) is drawn 64 pt wide, then 240 pt wide, then quarter-turned
  // 48 pt wide; B (400 x 400) 50 pt wide; C (320 x 240, with an SMask of its
  // size) 32 pt wide: its mask is averaged at least as much as its colour.
  struct Case {
    int32_t page;
    double dpi;
    Decoded a, b, c;
    int32_t maskWidth, maskHeight;
  } cases[] = {
      // 72 dpi: the large draw of A needs 1/2 (2.7 samples per pixel); the
      // later small draw keeps that finer bitmap. B and C: 8 or more samples
      // per pixel.
      {0, 72, {2, 320, 240}, {8, 50, 50}, {8, 40, 30}, 40, 30},
      // 150 dpi: A's large draw needs every sample; B 3.8 and C 4.8 samples
      // per pixel (C's mask alone would be averaged over 2).
      {0, 150, {1, 640, 480}, {2, 200, 200}, {4, 80, 60}, 80, 60},
      // The same pictures as Flate images decode at full size.
      {1, 72, {1, 640, 480}, {1, 400, 400}, {1, 320, 240}, 320, 240},
  };
  for (const Case& c : cases) {
    Decoded got[3];
    int32_t mask[2] = {0, 0};
    runAndInspect(&file, c.page, c.dpi, got, mask);
    const std::string at = "page " + std::to_string(c.page + 1) + " at " + std::to_string(int(c.dpi));
    EXPECT_EQ(got[0], c.a) << at;
    EXPECT_EQ(got[1], c.b) << at;
    EXPECT_EQ(got[2], c.c) << at;
    EXPECT_EQ(mask[0], c.maskWidth) << at;
    EXPECT_EQ(mask[1], c.maskHeight) << at;
  }
}

// Page 1 (JPEG, decoded reduced) against page 2 (the same samples decoded at
// full size by PIL, stored as Flate).
TEST(JpegDrawnSmall, PageStaysWhatTheFullDecodeGives) {
  Engine e;
  FixtureFile file;
  ASSERT_EQ(file.open(testsupport::fixturePath(kFixture).c_str(), &e.engine), OPEN_OK);
  for (double dpi : {72.0, 150.0}) {
    Pixels reduced, full;
    PdfPage* page = file.takePage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(renderOurs(page, dpi, false, &reduced), 0);
    file.dropPage(page);
    page = file.takePage(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(renderOurs(page, dpi, false, &full), 0);
    file.dropPage(page);
    const Agreement g = compare(reduced, full, full);
    ASSERT_TRUE(g.sizesMatch);
    printf("%.0f dpi: mean %.3f within24 %.3f%%\n", dpi, g.mean, g.within * 100);
    EXPECT_LT(g.mean, 1.0) << dpi;
    EXPECT_GE(g.within, 0.995) << dpi;
  }
}

TEST(JpegDrawnSmall, PagesAgreeWithPdftoppmAndMutool) {
  if (!testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracles";
  Engine e;
  expectPagesAgree(kFixture, &e.engine, AgreementBar());
}

}  // namespace
}  // namespace vex
