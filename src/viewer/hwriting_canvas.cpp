/*
 * Turns pen events into points in 1/128 pixel and draws them as they arrive. Each event appends to
 * one shared point list, and buildStroke then rasterises just the newest point, or the segment
 * joining it to the one before, into a mask that keeps accumulating ink. An entry of half-width 0
 * separates strokes, which is how drawing and path export know where not to join points. The
 * bounds and the path are computed from the list, not from the mask.
 */
#include "viewer/hwriting_canvas.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/fixed26.h"
#include "base/path.h"

namespace vex {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr int32_t kHullSteps = 32;
constexpr int32_t kPointGrowth = 64;
// Half-widths are kept well inside 32 bits so that centre +- radius cannot
// wrap where it is summed in 64 bits and clamped.
constexpr int32_t kMaxHalfWidth = 1 << 30;

// NaN is the one value that differs from itself. The range tests must precede the cast, since
// converting an out-of-range float to an integer is undefined.
int32_t truncToInt32(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return INT32_MAX;  // the largest float below 2^31
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t halfWidthOf(float width) {
  const int32_t w = HWritingCanvas::toUnits(width) >> 1;
  return w < 0 ? 0 : (w > kMaxHalfWidth ? kMaxHalfWidth : w);
}

// A vertex of a circle or hull, in single precision and truncated.
void vertex(ScanConverter& sc, bool move, float cx, float cy, float r, float angle) {
  const int32_t x = truncToInt32(cx + r * std::cos(angle));
  const int32_t y = truncToInt32(cy + r * std::sin(angle));
  if (move)
    sc.moveTo(x, y);
  else
    sc.lineTo(x, y);
}

// A 90-gon: a vertex every 4 degrees from 0, closed.
void addCircle(ScanConverter& sc, const HandwritingPoint& c) {
  const float x = static_cast<float>(c.x), y = static_cast<float>(c.y), r = static_cast<float>(c.halfWidth);
  // The loop's first vertex, at angle 0, repeats this start point, and the final lineTo computes
  // it the same way, so the outline closes exactly.
  sc.moveTo(truncToInt32(x + r), truncToInt32(y));
  for (int32_t i = 0; i < 90; ++i) vertex(sc, false, x, y, r, static_cast<float>(i * 4) * kPi / 180.0f);
  sc.lineTo(truncToInt32(x + r), truncToInt32(y));
}

}  // namespace

int32_t HWritingCanvas::toUnits(float v) { return truncToInt32(v * 128.0f); }

HWritingCanvas* HWritingCanvas::create(int32_t width, int32_t height, float minWidth, float maxWidth, int32_t c1,
                                       int32_t c2, int32_t c3) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  HWritingCanvas* canvas = new (std::nothrow) HWritingCanvas();
  if (canvas == nullptr) return nullptr;
  // initZeroed refuses a mask past the raster allocation bound.
  if (!canvas->mask_.initZeroed(width, height, (width + 3) & ~3)) {
    delete canvas;
    return nullptr;
  }
  canvas->halfMin_ = halfWidthOf(minWidth);
  canvas->halfMax_ = halfWidthOf(maxWidth);
  // Masking before the shift keeps an oversized component out of its neighbours: a c1 of 0x1FF
  // counts as 0xFF and leaves the alpha byte alone.
  canvas->colour_ = 0xFF000000u | (static_cast<uint32_t>(c1) & 0xFF) << 16 | (static_cast<uint32_t>(c2) & 0xFF) << 8 |
                    (static_cast<uint32_t>(c3) & 0xFF);
  canvas->converter_.reset(0, 0, height);
  return canvas;
}

void HWritingCanvas::addPoint(int32_t x, int32_t y, int32_t halfWidth) {
  const int32_t n = points_.size();
  // An end mark (half-width 0) skips the duplicate test, as it normally repeats the position of
  // the stroke's last point.
  if (n >= 2 && halfWidth != 0) {
    HandwritingPoint& last = points_[n - 1];
    const HandwritingPoint& before = points_[n - 2];
    if (last.x == x && last.y == y && before.x == x && before.y == y) {
      if (last.halfWidth < halfWidth) last.halfWidth = halfWidth;
      return;
    }
  }
  if (n == points_.capacity() && !points_.reserve(int64_t{points_.capacity()} + kPointGrowth)) return;
  // Room is there: the append cannot fail. On a failed growth above the
  // points stay as they were and the event is dropped.
  (void)points_.append({x, y, halfWidth});
}

void HWritingCanvas::onDown(float x, float y) {
  addPoint(toUnits(x), toUnits(y), halfMin_);
  buildStroke();
}

void HWritingCanvas::onMove(float fx, float fy) {
  if (points_.empty()) {
    onDown(fx, fy);
    return;
  }
  const int32_t x = toUnits(fx), y = toUnits(fy);
  // This reference points into the array, which addPoint may reallocate, so it must not be used
  // after that call.
  const HandwritingPoint& last = points_.back();
  const int64_t dx = int64_t{x} - last.x, dy = int64_t{y} - last.y;
  // Moves of less than 2 pixels on both axes are dropped. The last kept point stays the reference,
  // so slow drift adds up until one axis reaches 256 units.
  if (dx >= -255 && dx <= 255 && dy >= -255 && dy <= 255) return;
  const float fdx = static_cast<float>(dx), fdy = static_cast<float>(dy);
  const int64_t d = static_cast<int64_t>(std::sqrt(fdx * fdx + fdy * fdy));
  const int64_t slow = d < kSpeedScale ? kSpeedScale - d : 0;
  // Multiplying before dividing matters, as slow / kSpeedScale alone would truncate to 0. With
  // half-widths 64 and 192 and d = 1600, slow is 4800 and w is 64 + 128 * 4800 / 6400 = 160.
  const int64_t w = halfMin_ + (int64_t{halfMax_} - halfMin_) * slow / kSpeedScale;
  addPoint(x, y, static_cast<int32_t>(w));
  buildStroke();
}

void HWritingCanvas::onUp(float fx, float fy) {
  const int32_t x = toUnits(fx), y = toUnits(fy);
  // The closing point has the minimum width, so the stroke tapers. It must be drawn before the end
  // mark is added, because buildStroke does nothing when the newest entry is a mark.
  addPoint(x, y, halfMin_);
  buildStroke();
  addPoint(x, y, 0);
}

void HWritingCanvas::buildStroke() {
  const int32_t n = points_.size();
  if (n == 0 || points_[n - 1].halfWidth == 0) return;
  converter_.clear();
  converter_.reset(0, 0, mask_.height);
  const HandwritingPoint& p1 = points_[n - 1];
  // Without a predecessor in the same stroke there is nothing to join, so the point becomes a dot.
  if (n == 1 || points_[n - 2].halfWidth == 0) {
    addCircle(converter_, p1);
  } else {
    const HandwritingPoint& p0 = points_[n - 2];
    const float x1 = static_cast<float>(p1.x), y1 = static_cast<float>(p1.y), r1 = static_cast<float>(p1.halfWidth);
    const float x0 = static_cast<float>(p0.x), y0 = static_cast<float>(p0.y), r0 = static_cast<float>(p0.halfWidth);
    const float dx = x1 - x0, dy = y1 - y0;
    const float dist = std::sqrt(dx * dx + dy * dy);
    // When one circle contains the other, the larger alone is the shape. These two tests also
    // catch coinciding centres, so below them dist is above 0 and (r0 - r1) / dist stays between
    // -1 and 1, as asin requires.
    if (r1 >= dist + r0) {
      addCircle(converter_, p1);
    } else if (r0 >= dist + r1) {
      addCircle(converter_, p0);
    } else {
      // The hull of the two circles: the newest circle's front arc between
      // the two outer tangents, then the previous circle's back arc. The
      // tangents lean towards the smaller circle, so the angle takes the
      // sign of r0 - r1.
      const float theta = std::atan2(dy, dx);
      const float alpha = std::asin((r0 - r1) / dist);
      const float a1 = theta + alpha + kPi / 2.0f;
      const float a0 = theta - alpha - kPi / 2.0f;
      vertex(converter_, true, x1, y1, r1, a0);
      const float front = (a1 - a0) / kHullSteps;
      for (int32_t i = 0; i < kHullSteps; ++i) vertex(converter_, false, x1, y1, r1, a0 + static_cast<float>(i) * front);
      vertex(converter_, false, x1, y1, r1, a1);
      vertex(converter_, false, x0, y0, r0, a1);
      // The added full turn keeps the angle rising from a1 until it reaches a0 again, so the
      // outline runs one way round.
      const float back = (a0 + 2.0f * kPi - a1) / kHullSteps;
      for (int32_t i = 0; i < kHullSteps; ++i) vertex(converter_, false, x0, y0, r0, a1 + static_cast<float>(i) * back);
      vertex(converter_, false, x0, y0, r0, a0);
      vertex(converter_, false, x1, y1, r1, a0);
    }
  }
  converter_.unionIntoMask(mask_);
}

void handwritingBounds(const HWritingCanvas& canvas, int32_t box[4]) {
  // The sums need 64 bits, since a coordinate near the 32-bit limit plus a half-width would
  // overflow. The inverted start values give way to the first point: x = 1280 with half-width 192
  // spans 1088 to 1472.
  int64_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  const HandwritingPoint* p = canvas.points();
  for (int32_t i = 0; i < canvas.pointCount(); ++i) {
    const int64_t w = p[i].halfWidth;
    x0 = std::min(x0, p[i].x - w);
    y0 = std::min(y0, p[i].y - w);
    x1 = std::max(x1, p[i].x + w);
    y1 = std::max(y1, p[i].y + w);
  }
  auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  box[0] = clamp32(x0);
  box[1] = clamp32(y0);
  box[2] = clamp32(x1);
  box[3] = clamp32(y1);
}

void handwritingToPath(const HWritingCanvas& canvas, PathData& path) {
  const HandwritingPoint* p = canvas.points();
  const int32_t n = canvas.pointCount();
  bool strokeStart = true;
  for (int32_t i = 0; i < n; ++i) {
    // The mark adds no vertex of its own; it only makes the next real point open a new subpath.
    if (p[i].halfWidth == 0) {
      strokeStart = true;
      continue;
    }
    // 1/128 pixel to Fixed26: times 2^19.
    const Fixed26 x = static_cast<Fixed26>(p[i].x) * (1 << 19);
    const Fixed26 y = static_cast<Fixed26>(p[i].y) * (1 << 19);
    if (strokeStart) {
      pathMoveTo(path, x, y);
      // A subpath with only a move has no length to stroke, hence the short line. Testing i + 1 ==
      // n first keeps p[i + 1] inside the array.
      if (i + 1 == n || p[i + 1].halfWidth == 0) pathLineTo(path, x, y + (1 << 21));
      strokeStart = false;
    } else {
      pathLineTo(path, x, y);
    }
  }
}

}  // namespace vex
