/*
 * Computes expected pixel values in two ways: scaled draws map a destination pixel back to a
 * source window or point, and affine draws average many mapped points. The window from
 * scaledFootprint has the form boxAverage takes. The three filters read through sampleAt, so its
 * zero outside the raster counts in boxAverage and supersample, while bilinearClamped first moves
 * its position inside.
 */
#include "draw_reference.h"

#include <algorithm>
#include <cmath>

namespace vex {

namespace drawref {

bool scaledFootprint(const double rect[4], int w, int h, int dw, int dh, int i, int j, Footprint& f) {
  const double xa = std::min(rect[0], rect[2]), xb = std::max(rect[0], rect[2]);
  const double ya = std::min(rect[1], rect[3]), yb = std::max(rect[1], rect[3]);
  const double px0 = std::max({double(i), xa, 0.0}), px1 = std::min({i + 1.0, xb, double(dw)});
  const double py0 = std::max({double(j), ya, 0.0}), py1 = std::min({j + 1.0, yb, double(dh)});
  // A rectangle without width or height also leaves here, before sx or sy could become a zero
  // divisor; f stays untouched.
  if (px1 <= px0 || py1 <= py0) return false;
  // The sign is kept for mirrored rectangles: x from 10 to 0 over 5 source pixels gives sx = -2,
  // and destination pixel 0 maps to 5 and 4.5, swapped below into the last source column.
  const double sx = (rect[2] - rect[0]) / w, sy = (rect[3] - rect[1]) / h;
  double u0 = (px0 - rect[0]) / sx, u1 = (px1 - rect[0]) / sx;
  double v0 = (py0 - rect[1]) / sy, v1 = (py1 - rect[1]) / sy;
  if (u0 > u1) std::swap(u0, u1);
  if (v0 > v1) std::swap(v0, v1);
  f = Footprint{std::max(u0, 0.0), std::min(u1, double(w)), std::max(v0, 0.0), std::min(v1, double(h)),
                (px1 - px0) * (py1 - py0)};
  return true;
}

double sampleAt(const Raster& src, int c, long x, long y) {
  if (x < 0 || y < 0 || x >= src.width || y >= src.height) return 0;
  return src.rowAt(static_cast<int32_t>(y))[x * (src.bitsPerPixel / 8) + c];
}

// Each pixel weighs as much as its overlap: a window from 1.5 to 3.25 takes 0.5, 1 and 0.25 of
// columns 1 to 3. An empty window gives 0.
double boxAverage(const Raster& src, int c, double u0, double u1, double v0, double v1) {
  double sum = 0, area = 0;
  for (long y = static_cast<long>(std::floor(v0)); y < v1; ++y) {
    const double wy = std::min(v1, y + 1.0) - std::max(v0, double(y));
    if (wy <= 0) continue;
    for (long x = static_cast<long>(std::floor(u0)); x < u1; ++x) {
      const double wx = std::min(u1, x + 1.0) - std::max(u0, double(x));
      if (wx <= 0) continue;
      sum += wx * wy * sampleAt(src, c, x, y);
      area += wx * wy;
    }
  }
  return area > 0 ? sum / area : 0;
}

double bilinearClamped(const Raster& src, int c, double u, double v) {
  // Staying just below the width keeps floor on the last column. The raster needs at least one
  // pixel on each axis, or the clamp bounds would be reversed.
  u = std::clamp(u, 0.0, src.width - 1e-9);
  v = std::clamp(v, 0.0, src.height - 1e-9);
  const long x = static_cast<long>(std::floor(u)), y = static_cast<long>(std::floor(v));
  const double fx = u - x, fy = v - y;
  const long x1 = std::min<long>(x + 1, src.width - 1), y1 = std::min<long>(y + 1, src.height - 1);
  const double top = sampleAt(src, c, x, y) * (1 - fx) + sampleAt(src, c, x1, y) * fx;
  const double bottom = sampleAt(src, c, x, y1) * (1 - fx) + sampleAt(src, c, x1, y1) * fx;
  return top * (1 - fy) + bottom * fy;
}

double supersample(const Raster& src, int c, const double inv[6], double i, double j) {
  double sum = 0;
  for (int sy = 0; sy < 16; ++sy)
    for (int sx = 0; sx < 16; ++sx) {
      const double x = i + (sx + 0.5) / 16, y = j + (sy + 0.5) / 16;
      const double u = inv[0] * x + inv[2] * y + inv[4], v = inv[1] * x + inv[3] * y + inv[5];
      // A plain cast would truncate -0.5 to pixel 0; floor sends it to -1, which samples as 0.
      sum += sampleAt(src, c, static_cast<long>(std::floor(u)), static_cast<long>(std::floor(v)));
    }
  return sum / 256;
}

void fillRandom(Raster& r, std::mt19937& rng) {
  const int64_t bytes = r.rowBytes();
  for (int32_t y = 0; y < r.height; ++y)
    for (int64_t x = 0; x < bytes; ++x) r.rowAt(y)[x] = static_cast<uint8_t>(rng());
}

}  // namespace drawref

}  // namespace vex
