// Images that declare far more pixels than their data holds: a JPEG of
// 7300 x 7600 pixels in 4 coded bytes, drawn skewed (so no axis-aligned
// shortcut applies), is decoded at 1/8 and still paints the flat gray that
// the reference renderers show; a later draw keeps that bitmap. A JPEG 2000
// codestream of 49,154 tiles in 151 bytes is refused and draws nothing,
// without a bitmap of its 1179692 x 16 pixels.
#include <gtest/gtest.h>

#include <memory>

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

// Page 1 of a perf fixture, drawn at 72 dpi as often as asked.
struct Drawn {
  EngineContext engine;
  FixtureFile file;
  PdfPage* page = nullptr;
  int32_t w = 0, h = 0;
  Matrix m{};
  std::unique_ptr<InPlaceBitmapDevice> bitmap;

  explicit Drawn(const char* name) {
    installDrawing(&engine);
    if (file.open(testsupport::fixturePath(std::string("perf/") + name).c_str(), &engine) != OPEN_OK) return;
    page = file.takePage(0);
    if (page != nullptr && (!pageRasterGeometry(*page, 72, &w, &h, &m) || !page->loadContent(nullptr))) {
      file.dropPage(page);
      page = nullptr;
    }
  }
  ~Drawn() {
    if (page == nullptr) return;
    page->unloadContent();
    file.dropPage(page);
  }
  void run() {
    bitmap = std::make_unique<InPlaceBitmapDevice>(w, h, 0xFFFFFFFF);
    RgbaDevice device(bitmap.get(), 1);
    EXPECT_EQ(page->runPageContent(&device, m, true, nullptr), 0);
  }
  PdfImage* image() {
    ResourceEntry* e = findResourceByName(&page->resources->xobjects, "Im0");
    return e != nullptr ? imageOfXObject(e->xobject) : nullptr;
  }
};

TEST(HollowJpeg, DecodedAtAnEighthHoweverDrawn) {
  Drawn d("hollow_jpeg.pdf");
  ASSERT_NE(d.page, nullptr);
  for (int run = 0; run < 2; ++run) {
    d.run();
    PdfImage* image = d.image();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->colorBitmap, nullptr);
    EXPECT_EQ(image->colorReduce, 8) << "run " << run;
    EXPECT_EQ(image->colorBitmap->width, (7300 + 7) / 8) << "run " << run;
    EXPECT_EQ(image->colorBitmap->height, (7600 + 7) / 8) << "run " << run;
    // The middle of the picture is the decoder's flat gray.
    const uint8_t* p = d.bitmap->work.rowAt(d.h / 2) + 4 * (d.w / 2);
    EXPECT_EQ(p[0], 128);
    EXPECT_EQ(p[1], 128);
    EXPECT_EQ(p[2], 128);
  }
}

TEST(HollowJpx, RefusedWithoutDecodingOrDrawing) {
  Drawn d("hollow_jpx.pdf");
  ASSERT_NE(d.page, nullptr);
  d.run();
  PdfImage* image = d.image();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->colorBitmap, nullptr);
  // Nothing painted: the work raster is still all transparent.
  for (int32_t y = 0; y < d.h; ++y)
    for (int32_t x = 0; x < d.w; ++x)
      ASSERT_EQ(reinterpret_cast<const uint32_t*>(d.bitmap->work.rowAt(y))[x], 0u) << x << "," << y;
}

}  // namespace
}  // namespace vex
