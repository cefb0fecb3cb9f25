// Tiling patterns laid over an area: cells on the pattern's own lattice for
// every TilingType, one cell per zero step, the cell budget, cancellation
// and a pattern whose cells fill with itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "base/io_stream.h"
#include "color/color_service_impl.h"
#include "color/patterns/pdf_pattern.h"
#include "document/file/pdf_document.h"
#include "document/file/xref_repair.h"
#include "document/services/services.h"
#include "raster/bitmap_device.h"
#include "raster/raster32.h"
#include "recording_device.h"
#include "render/content_interpreter.h"
#include "render/device/color_access.h"
#include "render/draw/rgba_device.h"
#include "render/draw/tiling_fill.h"

namespace vex {
namespace {

using namespace rendertest;

// A document of the given objects (object 1 the pattern) with the content
// interpreter and the colour services installed.
class PatternDoc {
 public:
  explicit PatternDoc(const std::string& objects) : text_("%PDF-1.7\n" + objects) {
    stream_ = std::make_unique<MemoryStream>(text_.data(), static_cast<int64_t>(text_.size()));
    ServiceSet services;
    services.install(contentInterpreter());
    services.install(colorServiceImpl());
    doc.setServices(services);
    doc.reader = stream_.get();
    doc.fileLength = static_cast<int64_t>(text_.size());
    rebuildXref(&doc, 0);
  }
  TilingPattern* tiling() {
    PdfObject ref;
    setRefValue(&ref, 1, 0);
    pattern.reset(createPattern(&doc, &ref));
    if (!pattern || pattern->patternType != PATTERN_TILING) return nullptr;
    pattern->load();
    return static_cast<TilingPattern*>(pattern.get());
  }

  PdfDocument doc;
  std::unique_ptr<PdfPattern> pattern;

 private:
  std::string text_;
  std::unique_ptr<MemoryStream> stream_;
};

std::string patternObject(const std::string& keys, const std::string& content) {
  return "1 0 obj\n<< /PatternType 1 /PaintType 1 " + keys + " /Length " + std::to_string(content.size()) +
         " >>\nstream\n" + content + "\nendstream\nendobj\n";
}

FixedRect box(double x0, double y0, double x1, double y1) {
  return {fixedFromFloat(static_cast<float>(x0)), fixedFromFloat(static_cast<float>(y0)),
          fixedFromFloat(static_cast<float>(x1)), fixedFromFloat(static_cast<float>(y1))};
}

TEST(Tiling, CellsSitOnThePatternLattice) {
  struct Case {
    const char* keys;
    FixedRect area;
    std::vector<std::pair<int, int>> corners;  // device corners of the cells, row by row
  };
  const Case cases[] = {
      // Every TilingType: the cells over (25, 5)-(47, 18) are those of the
      // lattice, not shifted to the area's corner.
      {"/TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10", box(25, 5, 47, 18),
       {{20, 0}, {30, 0}, {40, 0}, {20, 10}, {30, 10}, {40, 10}}},
      {"/TilingType 2 /BBox [0 0 10 10] /XStep 10 /YStep 10", box(25, 5, 47, 18),
       {{20, 0}, {30, 0}, {40, 0}, {20, 10}, {30, 10}, {40, 10}}},
      {"/TilingType 3 /BBox [0 0 10 10] /XStep -10 /YStep 10", box(25, 5, 47, 18),
       {{20, 0}, {30, 0}, {40, 0}, {20, 10}, {30, 10}, {40, 10}}},
      {"/TilingType 1 /BBox [-5 -5 5 5] /XStep 10 /YStep 10", box(0, 0, 12, 8), {{0, 0}, {10, 0}, {0, 10}, {10, 10}}},
      // A zero step paints one cell, untranslated, in that direction.
      {"/TilingType 2 /BBox [0 0 10 10] /XStep 0 /YStep 0", box(25, 5, 47, 18), {{0, 0}}},
      // A Matrix scaling by 2: cells twice as far apart.
      {"/TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Matrix [2 0 0 2 0 0]", box(0, 0, 30, 15),
       {{0, 0}, {20, 0}}},
  };
  for (const Case& c : cases) {
    PatternDoc d(patternObject(c.keys, "0 0 m 1 0 l 1 1 l h f"));
    TilingPattern* p = d.tiling();
    ASSERT_NE(p, nullptr) << c.keys;
    RecordingDevice dev;
    dev.resetGState();
    const int64_t cells = fillTilingPattern(p, &dev, box(0, 0, 100, 100), c.area, 0xFF000000);
    ASSERT_EQ(cells, static_cast<int64_t>(c.corners.size())) << c.keys;
    ASSERT_EQ(dev.paths.size(), c.corners.size()) << c.keys;
    for (size_t i = 0; i < c.corners.size(); ++i) {
      const DevicePoint& q = dev.paths[i].subpaths.at(0).points.at(0);
      EXPECT_NEAR(q.x, c.corners[i].first, 1e-3) << c.keys << " cell " << i;
      EXPECT_NEAR(q.y, c.corners[i].second, 1e-3) << c.keys << " cell " << i;
    }
  }
}

TEST(Tiling, TinyStepsStopAtTheCellBudgetAndCancelStops) {
  PatternDoc d(patternObject("/TilingType 1 /BBox [0 0 1 1] /XStep 0.0625 /YStep 0.0625", "0 0 1 1 re f"));
  TilingPattern* p = d.tiling();
  ASSERT_NE(p, nullptr);
  RecordingDevice dev;
  dev.resetGState();
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(-1, fillTilingPattern(p, &dev, box(0, 0, 6120, 7920), box(0, 0, 6120, 7920), 0xFF000000));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 1.0);
  EXPECT_TRUE(dev.paths.empty());
  // Within the budget the cells run, until the page is cancelled.
  // (16 or 17 a side, by the rounding of the inverted pattern matrix)
  const int64_t cells = fillTilingPattern(p, &dev, box(0, 0, 1, 1), box(0, 0, 1, 1), 0xFF000000);
  EXPECT_GE(cells, 16 * 16);
  EXPECT_LE(cells, 17 * 17);
  EXPECT_EQ(static_cast<size_t>(cells), dev.paths.size());
  std::atomic<int32_t> status{2};
  dev.cancel = &status;
  dev.paths.clear();
  EXPECT_EQ(-1, fillTilingPattern(p, &dev, box(0, 0, 1, 1), box(0, 0, 1, 1), 0xFF000000));
  EXPECT_TRUE(dev.paths.empty());
}

TEST(Tiling, APatternFillingWithItselfDoesNotRecurse) {
  uint8_t bgra[4];
  const uint32_t red[16] = {255};
  if (!colourToBgra(deviceRgbSpace(), red, bgra)) GTEST_SKIP() << "colour conversion not available";
  // The cell fills a square with the pattern itself (named in its own
  // resources), and the outer square in red.
  PatternDoc d(patternObject("/TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                             "/Resources << /Pattern << /P 1 0 R >> >>",
                             "1 0 0 rg 0 0 5 5 re f /Pattern cs /P scn 5 5 5 5 re f"));
  TilingPattern* p = d.tiling();
  ASSERT_NE(p, nullptr);
  Raster32 target;
  ASSERT_TRUE(target.initZeroed(40, 40, 160));
  BitmapDevice bitmap(&target, 0xFFFFFFFF);
  RgbaDevice dev(&bitmap, 1);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(16, fillTilingPattern(p, &dev, box(0, 0, 40, 40), box(0, 0, 40, 40), 0xFF000000));
  dev.endRun();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 2.0);
  // The target holds R, G, B, A: red squares, the inner fill refused.
  EXPECT_EQ(255, target.rowAt(2)[4 * 2]);
  EXPECT_EQ(0, target.rowAt(2)[4 * 2 + 2]);
  EXPECT_EQ(0, target.rowAt(7)[4 * 7 + 3]);
}

}  // namespace
}  // namespace vex
