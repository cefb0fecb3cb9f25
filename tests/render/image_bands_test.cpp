// Images that cannot go straight to the bitmap device (masked, clipped by a
// path, under a soft mask or a fill alpha) are drawn through the
// intermediate raster in bands of rows: every page gives the same bytes with
// one-row bands as with one raster over the whole image box.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/pages/pdf_page.h"
#include "document/services/services.h"
#include "fixture_pages.h"
#include "raster/bitmap_device.h"
#include "raster/raster32.h"
#include "render/draw/page_raster.h"
#include "render/draw/rgba_device.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

std::vector<uint8_t> renderWithBands(PdfPage* page, double dpi, int64_t bandBytes) {
  int32_t w, h;
  Matrix m;
  std::vector<uint8_t> out;
  if (!pageRasterGeometry(*page, dpi, &w, &h, &m)) return out;
  InPlaceBitmapDevice bitmap(w, h, 0xFFFFFFFF);
  if (!page->loadContent(nullptr)) return out;
  {
    RgbaDevice device(&bitmap, 1);
    device.imageBandBytes = bandBytes;
    EXPECT_EQ(page->runPageContent(&device, m, true, nullptr), 0);
  }
  page->unloadContent();
  Raster32 r;
  if (!bitmap.finish(&r)) return out;
  for (int32_t y = 0; y < r.height; ++y) out.insert(out.end(), r.rowAt(y), r.rowAt(y) + 4 * r.width);
  return out;
}

TEST(ImageBands, OneRowBandsGiveTheWholeRastersPixels) {
  EngineContext engine;
  installDrawing(&engine);
  for (const char* fixture : {"render/images.pdf", "render/jpeg_small.pdf"}) {
    FixtureFile file;
    ASSERT_EQ(file.open(testsupport::fixturePath(fixture).c_str(), &engine), OPEN_OK) << fixture;
    for (int32_t i = 0; i < file.pageCount(); ++i) {
      for (double dpi : {72.0, 150.0}) {
        PdfPage* page = file.takePage(i);
        ASSERT_NE(page, nullptr);
        const std::vector<uint8_t> whole = renderWithBands(page, dpi, INT64_MAX);
        const std::vector<uint8_t> rows = renderWithBands(page, dpi, 1);
        file.dropPage(page);
        ASSERT_FALSE(whole.empty());
        EXPECT_TRUE(whole == rows) << fixture << " page " << i + 1 << " at " << dpi;
      }
    }
  }
}

}  // namespace
}  // namespace vex
