// The handwriting canvas: the finger's down, move and up events become
// variable-width strokes (thicker when the pen moves slowly) rasterised one
// segment at a time into an 8-bit coverage mask of the canvas's size. The
// recorded points (1/128 pixel, with half-widths; a half-width of 0 ends a
// stroke) also give the ink's bounds and centre-line path for export.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "raster/raster8.h"
#include "raster/scan_converter.h"

namespace vex {

struct PathData;

struct HandwritingPoint {
  int32_t x;  // 1/128 pixel
  int32_t y;
  int32_t halfWidth;  // 1/128 pixel; 0 marks the end of a stroke
};

class HWritingCanvas {
 public:
  // The largest side: every converter row and column of the mask stays
  // addressable in 1/128 pixel.
  static constexpr int32_t kMaxSide = ScanConverter::kMaxRows;
  // A pen standing still draws the maximum width; one that moved this far
  // (1/128 pixel, 50 pixels) between two events or further, the minimum.
  static constexpr int32_t kSpeedScale = 6400;

  // A canvas of width x height with a cleared mask; pen widths in pixels,
  // c1, c2, c3 the ink's red, green and blue (low 8 bits kept). Null for a
  // side of 0 or less or past kMaxSide, or a mask past the raster bound.
  static HWritingCanvas* create(int32_t width, int32_t height, float minWidth, float maxWidth, int32_t c1,
                                int32_t c2, int32_t c3);
  ~HWritingCanvas() = default;
  HWritingCanvas(const HWritingCanvas&) = delete;
  HWritingCanvas& operator=(const HWritingCanvas&) = delete;

  // Pen events in canvas pixels. A move or up without an earlier point
  // starts a stroke as a down would.
  void onDown(float x, float y);
  void onMove(float x, float y);
  void onUp(float x, float y);

  const Raster8& mask() const { return mask_; }
  // 0xFFRRGGBB.
  uint32_t colour() const { return colour_; }
  const HandwritingPoint* points() const { return points_.data(); }
  int32_t pointCount() const { return points_.size(); }
  int32_t halfMinWidth() const { return halfMin_; }
  int32_t halfMaxWidth() const { return halfMax_; }

  // Pixels to 1/128 pixel, truncated toward zero and clamped to 32 bits
  // (NaN gives 0).
  static int32_t toUnits(float v);

 private:
  HWritingCanvas() = default;
  // Adds a point unless it repeats the last two (then only widens the last).
  void addPoint(int32_t x, int32_t y, int32_t halfWidth);
  // Rasterises the newest segment into the mask.
  void buildStroke();

  Raster8 mask_;
  uint32_t colour_ = 0;
  ScanConverter converter_;
  GrowArray<HandwritingPoint> points_;
  int32_t halfMin_ = 0;
  int32_t halfMax_ = 0;
};

// The ink's bounding box {min x, min y, max x, max y} in 1/128 pixel: every
// point widened by its half-width (end markers included); the empty box
// {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN} without points.
void handwritingBounds(const HWritingCanvas& canvas, int32_t box[4]);

// Appends the strokes' centre lines to path (Fixed26, not emptied first):
// one subpath a stroke, a one-point stroke as a line 1/32 pixel long.
void handwritingToPath(const HWritingCanvas& canvas, PathData& path);

}  // namespace vex
