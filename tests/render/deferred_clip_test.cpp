// A page of map-like vector art that clips every drawing on its own to a
// polygonal frame (q FRAME W n PATH S Q, as CAD and map exports write it):
// the RGBA device leaves each frame's mask undrawn and gives every path only
// the part of it below the path, so no page-size mask is made per drawing,
// and the page comes out byte for byte as with each mask drawn whole when
// the clip is set.
#include <gtest/gtest.h>

#include <cstring>

#include "document/pages/pdf_page.h"
#include "document/services/services.h"
#include "fixture_pages.h"
#include "raster/bitmap_device.h"
#include "render/device/gstate.h"
#include "render/draw/device_paint.h"
#include "render/draw/page_raster.h"
#include "render/draw/rgba_device.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

// Counts paints made under a clip mask and under a deferred clip; with eager
// set, every clip's mask is drawn at once, as without deferral.
class ProbeDevice : public RgbaDevice {
 public:
  ProbeDevice(BitmapDeviceBase* bitmap, bool eager) : RgbaDevice(bitmap, 1), eager_(eager) {}
  void clipPath(PathData* path, int32_t nonzero) override {
    RgbaDevice::clipPath(path, nonzero);
    if (eager_ && top != nullptr) applyDeferredClip(*top, scanConverter);
  }
  void fillPath(PathData* path, int32_t nonzero, int32_t addToTextClip) override {
    count();
    RgbaDevice::fillPath(path, nonzero, addToTextClip);
  }
  void strokePath(PathData* path, int32_t addToTextClip) override {
    count();
    RgbaDevice::strokePath(path, addToTextClip);
  }
  int32_t underMask = 0, underDeferred = 0;

 private:
  void count() {
    if (top == nullptr) return;
    underMask += top->clipMask != nullptr;
    underDeferred += top->deferredClip != nullptr;
  }
  bool eager_;
};

struct Rendered {
  std::vector<uint8_t> pixels;
  int32_t underMask = 0, underDeferred = 0;
};

Rendered renderFixture(double dpi, bool eager) {
  Rendered out;
  EngineContext engine;
  installDrawing(&engine);
  FixtureFile file;
  EXPECT_EQ(file.open(testsupport::fixturePath("perf/dense_vector.pdf").c_str(), &engine), OPEN_OK);
  PdfPage* page = file.takePage(0);
  if (page == nullptr) return out;
  int32_t w, h;
  Matrix m;
  EXPECT_TRUE(pageRasterGeometry(*page, dpi, &w, &h, &m));
  EXPECT_TRUE(page->loadContent(nullptr));
  InPlaceBitmapDevice bitmap(w, h, 0xFFFFFFFF);
  {
    ProbeDevice device(&bitmap, eager);
    EXPECT_EQ(page->runPageContent(&device, m, true, nullptr), 0);
    out.underMask = device.underMask;
    out.underDeferred = device.underDeferred;
  }
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = bitmap.work.rowAt(y);
    out.pixels.insert(out.pixels.end(), row, row + 4 * static_cast<size_t>(w));
  }
  page->unloadContent();
  file.dropPage(page);
  return out;
}

TEST(DeferredClip, FramedPathsTakeOnlyTheirPartAndKeepThePixels) {
  for (double dpi : {72.0, 150.0}) {
    const Rendered deferred = renderFixture(dpi, false);
    const Rendered eager = renderFixture(dpi, true);
    ASSERT_FALSE(deferred.pixels.empty());
    // Every one of the 900 drawings is painted under its frame; no frame's
    // mask is ever drawn whole.
    EXPECT_GE(deferred.underDeferred, 900) << dpi;
    EXPECT_EQ(deferred.underMask, 0) << dpi;
    EXPECT_EQ(eager.underDeferred, 0) << dpi;
    EXPECT_GE(eager.underMask, 900) << dpi;
    ASSERT_EQ(deferred.pixels.size(), eager.pixels.size());
    EXPECT_TRUE(deferred.pixels == eager.pixels) << dpi;
  }
}

}  // namespace
}  // namespace vex
