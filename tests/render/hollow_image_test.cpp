// Images that declare far more pixels than their data holds: a JPEG of
// 7300 x 7600 pixels in 4 coded bytes, drawn skewed (so no axis-aligned
// shortcut applies), is decoded at 1/8 and still paints the flat gray that
// the reference renderers show; a later draw keeps that bitmap.
#include <gtest/gtest.h>

#include "color/images/pdf_image.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"
#include "document/services/services.h"
#include "fixture_pages.h"
#include "raster/bitmap_device.h"
#include "render/content/image_access.h"
#include "render/draw/page_raster.h"
#include "render/draw/rgba_device.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

// Runs page 1 at 72 dpi twice on one page object and checks the image after each run.
TEST(HollowJpeg, DecodedAtAnEighthHoweverDrawn) {
  EngineContext engine;
  installDrawing(&engine);
  FixtureFile file;
  ASSERT_EQ(file.open(testsupport::fixturePath("perf/hollow_jpeg.pdf").c_str(), &engine), OPEN_OK);
  PdfPage* page = file.takePage(0);
  ASSERT_NE(page, nullptr);
  int32_t w, h;
  Matrix m;
  ASSERT_TRUE(pageRasterGeometry(*page, 72, &w, &h, &m));
  ASSERT_TRUE(page->loadContent(nullptr));
  for (int run = 0; run < 2; ++run) {
    InPlaceBitmapDevice bitmap(w, h, 0xFFFFFFFF);
    {
      RgbaDevice device(&bitmap, 1);
      EXPECT_EQ(page->runPageContent(&device, m, true, nullptr), 0);
    }
    ResourceEntry* e = findResourceByName(&page->resources->xobjects, "Im0");
    ASSERT_NE(e, nullptr);
    PdfImage* image = imageOfXObject(e->xobject);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->colorBitmap, nullptr);
    EXPECT_EQ(image->colorReduce, 8) << "run " << run;
    EXPECT_EQ(image->colorBitmap->width, (7300 + 7) / 8) << "run " << run;
    EXPECT_EQ(image->colorBitmap->height, (7600 + 7) / 8) << "run " << run;
    // The middle of the picture is the decoder's flat gray.
    const uint8_t* p = bitmap.work.rowAt(h / 2) + 4 * (w / 2);
    EXPECT_EQ(p[0], 128);
    EXPECT_EQ(p[1], 128);
    EXPECT_EQ(p[2], 128);
  }
  page->unloadContent();
  file.dropPage(page);
}

}  // namespace
}  // namespace vex
