/*
 * Inverts a source-to-destination matrix and turns the result into a start point and two steps, so
 * that a drawing loop can move through the source by additions alone. setupAffineWalk sends the
 * two unit vectors and the origin through the inverse and fills the walk only once the range
 * checks have passed, so a false return leaves it untouched. footprintBox derives the box from the
 * two steps. mulDivU64 and mulShrU64 stand apart, for products wider than 64 bits.
 */
#include "raster/affine_walk.h"

#include <cmath>

#include "raster/raster_base.h"

namespace vex {

namespace {

__extension__ typedef unsigned __int128 U128;

int64_t absv(int64_t v) { return v < 0 ? -v : v; }

// A destination pixel may span at most 16384 source pixels along an axis
// (2^40 in Fixed26): footprint sums and areas then stay inside 64 bits.
constexpr int64_t kMaxStep = int64_t(1) << 40;

}  // namespace

FixedRect footprintBox(const FixedPoint& colStep, const FixedPoint& rowStep) {
  FixedRect r;
  {
    const int64_t a = colStep.x, b = rowStep.x;
    const int64_t m = absv(a) > absv(b) ? absv(a) : absv(b);
    // The centre is half the step sum and the side is m. Steps of 3 and 1 source pixels give m = 3
    // and a box from (4 - 3) / 2 = 0.5 to (4 + 3) / 2 = 3.5.
    r.x0 = (a + b - m) >> 1;
    r.x1 = (a + b + m) >> 1;
  }
  {
    const int64_t a = colStep.y, b = rowStep.y;
    const int64_t m = absv(a) > absv(b) ? absv(a) : absv(b);
    r.y0 = (a + b - m) >> 1;
    r.y1 = (a + b + m) >> 1;
  }
  return r;
}

bool setupAffineWalk(const Matrix& m, const int32_t origin[2], const Raster& dest, AffineWalk& walk) {
  if (matrixIsAxisAligned(m)) {
    if (m.a == 0 || m.d == 0) return false;
  } else if (fixedMul(m.a, m.d) - fixedMul(m.b, m.c) == 0) {
    return false;
  }
  Matrix inv = m;
  invertMatrix(inv);
  Fixed26 cx = FIXED26_ONE, cy = 0;
  transformVector(inv, cx, cy);
  Fixed26 rx = 0, ry = FIXED26_ONE;
  transformVector(inv, rx, ry);
  if (absv(cx) > kMaxStep || absv(cy) > kMaxStep || absv(rx) > kMaxStep || absv(ry) > kMaxStep)
    return false;
  Fixed26 px = static_cast<Fixed26>(origin[0]) << 26;
  Fixed26 py = static_cast<Fixed26>(origin[1]) << 26;
  transformPoint(inv, px, py);
  // Every corner position of the walk must stay well inside 64 bits.
  const double w = dest.width > 0 ? dest.width : 0, h = dest.height > 0 ? dest.height : 0;
  const double limit = 4611686018427387904.0;  // 2^62
  // Adding absolute values bounds every corner whatever the signs of the steps; the same sum in
  // int64_t could overflow before it was compared.
  const double ex = std::fabs(static_cast<double>(px)) + w * std::fabs(static_cast<double>(cx)) +
                    h * std::fabs(static_cast<double>(rx));
  const double ey = std::fabs(static_cast<double>(py)) + w * std::fabs(static_cast<double>(cy)) +
                    h * std::fabs(static_cast<double>(ry));
  if (!(ex < limit) || !(ey < limit)) return false;
  walk.start = FixedPoint{px, py};
  walk.colStep = FixedPoint{cx, cy};
  walk.rowStep = FixedPoint{rx, ry};
  walk.box = footprintBox(walk.colStep, walk.rowStep);
  return true;
}

uint64_t mulDivU64(uint64_t a, uint64_t b, uint64_t c) {
  if (c == 0) return 0;
  const U128 q = static_cast<U128>(a) * b / c;
  return q > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(q);
}

uint64_t mulShrU64(uint64_t a, uint64_t b, unsigned s) {
  const U128 q = (static_cast<U128>(a) * b) >> s;
  return q > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(q);
}

}  // namespace vex
