/*
 * Works out, one axis at a time, how much of each pixel an interval covers, after shifting it so
 * that the raster's first pixel starts at 0.
 */
#include "raster/rect_coverage.h"

namespace vex {

namespace {

// Rectangle coordinates beyond +-2^58 are limited there: every difference
// below then stays inside 64 bits.
constexpr int64_t kLimit = int64_t(1) << 58;

Fixed26 limitCoord(Fixed26 v) { return v > kLimit ? kLimit : (v < -kLimit ? -kLimit : v); }

}  // namespace

bool axisCoversAll(Fixed26 v0, Fixed26 v1, int32_t o, int32_t n) {
  v0 = limitCoord(v0) - (static_cast<int64_t>(o) << 26);
  v1 = limitCoord(v1) - (static_cast<int64_t>(o) << 26);
  return v0 <= 0 && v1 >= (static_cast<int64_t>(n) << 26);
}

AxisCoverage axisCoverage(Fixed26 v0, Fixed26 v1, int32_t o, int32_t n) {
  constexpr int64_t ONE = int64_t(1) << 26;
  // The empty result has last = -1 below first = 0, so a loop from first to last does not run.
  AxisCoverage a{true, 0, -1, 0, 0, 0, ONE};
  v0 = limitCoord(v0) - (static_cast<int64_t>(o) << 26);
  v1 = limitCoord(v1) - (static_cast<int64_t>(o) << 26);
  const int64_t end = static_cast<int64_t>(n) << 26;
  if (v0 < 0) v0 = 0;
  if (v1 > end) v1 = end;
  if (n <= 0 || v0 >= v1) return a;
  const int64_t first = v0 >> 26;
  // v1 is exclusive: an end exactly on a pixel edge belongs to the pixel before it.
  const int64_t last = (v1 - 1) >> 26;
  a.empty = false;
  a.first = static_cast<int32_t>(first);
  a.last = static_cast<int32_t>(last);
  // For [1.25, 3.5) over 4 pixels at o = 0, first is 1 with coverage 0.75 and last is 3 with 0.5.
  // Within a single pixel both coverages equal v1 - v0.
  const int64_t firstEnd = (first + 1) << 26 < v1 ? (first + 1) << 26 : v1;
  a.covFirst = firstEnd - v0;
  const int64_t lastStart = (last << 26) > v0 ? (last << 26) : v0;
  a.covLast = v1 - lastStart;
  a.fracStart = v0 - (first << 26);
  a.fracEnd = v1 - (last << 26);
  return a;
}

}  // namespace vex
