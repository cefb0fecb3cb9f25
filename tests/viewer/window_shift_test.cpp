// Whole-pixel moves of the window: a page rendered under a matrix and under
// the same matrix moved by whole pixels must give the same pixels where the
// two windows overlap. Every viewer cell is such a moved window of the page,
// so the finished draw can only match Page.render of the whole window when
// the rasteriser does not care where the window starts (slanted bars, a
// stroked circle and bands crossing window edges at every zoom).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "api/doc_handle.h"
#include "api/page_devices.h"
#include "api/page_handle.h"
#include "api/page_size_lookup.h"
#include "base/geometry.h"
#include "raster/bitmap_device.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "viewer_test_support.h"

using namespace vex;
using namespace vex::viewertest;

namespace {

constexpr int32_t kW = 160, kH = 120;

// The window of the page under (zoom, 0, 0, -zoom, e, f) moved by (dx, dy)
// whole pixels; 4 bytes a pixel for colour, 2 (gray and alpha) for gray.
std::vector<uint8_t> renderWindow(DocHandle* doc, PdfPage* page, float zoom, Fixed26 e, Fixed26 f, int32_t dx,
                                  int32_t dy, bool gray) {
  const Matrix m{fixedFromFloat(zoom), 0, 0, fixedFromFloat(-zoom), e + fixedFromInt(dx), f + fixedFromInt(dy)};
  const FixedRect clip{0, 0, fixedFromInt(kW), fixedFromInt(kH)};
  std::vector<uint8_t> out;
  if (gray) {
    Raster16 target;
    if (!target.initZeroed(kW, kH)) return out;
    std::unique_ptr<RenderDeviceBase> device = newGrayPageDevice(&target, 1, clip);
    if (!device || renderPage(doc, page, device.get(), m, false, nullptr) != 0) return out;
    device.reset();
    for (int32_t y = 0; y < kH; y++)
      out.insert(out.end(), target.pixels + y * target.stride, target.pixels + y * target.stride + 2 * kW);
  } else {
    Raster32 target;
    if (!target.init(kW, kH)) return out;
    std::memset(target.pixels, 0xFF, static_cast<size_t>(target.stride) * kH);
    {
      BitmapDevice bitmap(&target);
      bitmap.flags |= BitmapDeviceBase::kHold;
      std::unique_ptr<RenderDeviceBase> device = newRgbaPageDevice(&bitmap, 1, clip);
      if (!device || renderPage(doc, page, device.get(), m, false, nullptr) != 0) return out;
    }
    for (int32_t y = 0; y < kH; y++)
      out.insert(out.end(), target.pixels + y * target.stride, target.pixels + y * target.stride + 4 * kW);
  }
  return out;
}

struct Shift {
  int32_t dx, dy;
};

TEST(WindowShift, WholePixelMovesKeepEveryOverlappingPixel) {
  ViewerDoc d;
  ASSERT_TRUE(d.ok());
  const float zooms[] = {1.0f, 1.6f, 0.7f, 3.0f, 2.37f};
  const Shift shifts[] = {{1, 0}, {7, 0}, {64, 0}, {0, 1}, {0, 7}, {0, 64}, {-5, 3}, {13, -29}};
  // Window origins (the page's top-left in the window) before the move: the
  // page crossing every window border somewhere.
  const float origins[][2] = {{5, 8}, {-37, -55}, {-150.5f, -300.25f}};
  for (int32_t index = 0; index < 4; index++) {
    PdfPage* page = d.doc()->getPage(index);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(loadPageContent(d.doc(), page, nullptr), 0);
    int32_t w100 = 0, h100 = 0;
    lookupPageSize(d.doc(), index, &w100, &h100);
    const float pageH = static_cast<float>(h100) / 100.0f;
    for (bool gray : {false, true}) {
      const int32_t bpp = gray ? 2 : 4;
      for (float zoom : zooms) {
        for (const auto& o : origins) {
          // The page's top-left corner at the origin, the matrix built in
          // single precision as the viewer builds it; the moves are exact.
          const Fixed26 e = fixedFromFloat(o[0]), f = fixedFromFloat(zoom * pageH + o[1]);
          const std::vector<uint8_t> a = renderWindow(d.doc(), page, zoom, e, f, 0, 0, gray);
          ASSERT_EQ(a.size(), static_cast<size_t>(kW * kH * bpp));
          for (const Shift& s : shifts) {
            const std::vector<uint8_t> b = renderWindow(d.doc(), page, zoom, e, f, s.dx, s.dy, gray);
            ASSERT_EQ(b.size(), a.size());
            int worst = 0, differing = 0, wx = 0, wy = 0;
            for (int32_t y = 0; y < kH; y++) {
              const int32_t by = y + s.dy;
              if (by < 0 || by >= kH) continue;
              for (int32_t x = 0; x < kW; x++) {
                const int32_t bx = x + s.dx;
                if (bx < 0 || bx >= kW) continue;
                for (int32_t k = 0; k < bpp; k++) {
                  const int diff = std::abs(a[(y * kW + x) * bpp + k] - b[(by * kW + bx) * bpp + k]);
                  if (diff > 0) differing++;
                  if (diff > worst) worst = diff, wx = x, wy = y;
                }
              }
            }
            EXPECT_EQ(worst, 0) << "page " << index << (gray ? " gray" : " colour") << " zoom " << zoom
                                << " origin " << o[0] << "," << o[1] << " moved " << s.dx << "," << s.dy << ": "
                                << differing << " values differ, worst at " << wx << "," << wy;
          }
        }
      }
    }
    releasePageContent(d.doc(), page);
    d.doc()->releasePage(page);
  }
}

}  // namespace
