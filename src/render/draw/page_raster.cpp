#include "render/draw/page_raster.h"


#include "document/pages/pdf_page.h"
#include "raster/bitmap_device.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "render/draw/gray_device.h"
#include "render/draw/rgba_device.h"

namespace vex {

bool pageRasterGeometry(const PdfPage& page, double dpi, int32_t* width, int32_t* height, Matrix* m) {
  if (!(dpi > 0) || dpi > 1e5) return false;
  const FixedRect box = page.displayedBox();
  const double s = dpi / 72.0;
  const double pw = static_cast<double>(box.x1 - box.x0) / 67108864.0 * s;
  const double ph = static_cast<double>(box.y1 - box.y0) / 67108864.0 * s;
  if (!(pw >= 0.5) || !(ph >= 0.5) || pw > 1e9 || ph > 1e9) return false;
  const int64_t w = static_cast<int64_t>(pw + 0.5), h = static_cast<int64_t>(ph + 0.5);
  if (w * h > kMaxPagePixels) return false;
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  const Fixed26 sf = static_cast<Fixed26>(s * 67108864.0);
  *m = {sf, 0, 0, fixedWrapNeg(sf), fixedWrapNeg(fixedMul(box.x0, sf)), fixedMul(box.y1, sf)};
  return true;
}

int32_t renderPageRgba(PdfPage* page, double dpi, Raster32& out, bool drawAnnots) {
  int32_t w, h;
  Matrix m;
  if (page == nullptr || !pageRasterGeometry(*page, dpi, &w, &h, &m)) return -100;
  // The page is drawn in the one page-size buffer that becomes the output,
  // laid on white at the end, instead of a work bitmap beside the output.
  InPlaceBitmapDevice bitmap(w, h, 0xFFFFFFFF);
  if (bitmap.width != w || !page->loadContent(nullptr)) return -100;
  int32_t result;
  {
    RgbaDevice device(&bitmap, 1);
    result = page->runPageContent(&device, m, drawAnnots, nullptr);
  }
  page->unloadContent();
  return bitmap.finish(&out) ? result : -100;
}

int32_t renderPageGray(PdfPage* page, double dpi, Raster16& out, bool drawAnnots) {
  int32_t w, h;
  Matrix m;
  if (page == nullptr || !pageRasterGeometry(*page, dpi, &w, &h, &m) || !out.initZeroed(w, h)) return -100;
  if (!page->loadContent(nullptr)) return -100;
  // As the RGBA rendering does, the page is drawn over nothing (so that
  // blend modes meet a transparent backdrop, not the paper) and then laid on
  // white.
  int32_t result;
  {
    GrayDevice device;
    device.setTarget(&out);
    result = page->runPageContent(&device, m, drawAnnots, nullptr);
  }
  page->unloadContent();
  layGrayOnWhite(out);
  return result;
}

void layGrayOnWhite(Raster16& raster) {
  for (int32_t y = 0; y < raster.height; ++y) {
    uint8_t* row = raster.rowAt(y);
    for (int32_t x = 0; x < raster.width; ++x) {
      const uint32_t g = row[2 * x], a = row[2 * x + 1];
      row[2 * x] = static_cast<uint8_t>((g * a + 255 * (255 - a) + 127) / 255);
      row[2 * x + 1] = 255;
    }
  }
}

}  // namespace vex
