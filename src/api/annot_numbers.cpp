/*
 * Answers whether numbers stay within ANNOT_NUMBER_LIMIT, without changing anything. Checks on
 * points, rectangles, matrices and paths all narrow down to one Fixed26 comparison. The mapped
 * checks first put the matrix and the point through those tests, then work the mapping out again
 * in double, where numbers of this size cannot wrap.
 */
#include "api/annot_numbers.h"

#include <cmath>

#include "base/path.h"

namespace vex {

namespace {

double magnitude(Fixed26 v) { return std::fabs(static_cast<double>(v) / static_cast<double>(FIXED26_ONE)); }

}  // namespace

bool apiAnnotNumberOk(double v) { return std::isfinite(v) && std::fabs(v) <= ANNOT_NUMBER_LIMIT; }

bool apiAnnotNumbersOk(const float* values, int64_t count) {
  // A count of zero or less passes without values being read.
  for (int64_t i = 0; i < count; ++i)
    if (!apiAnnotNumberOk(values[i])) return false;
  return true;
}

bool apiAnnotFixedOk(Fixed26 v) {
  constexpr Fixed26 limit = static_cast<Fixed26>(ANNOT_NUMBER_LIMIT) * FIXED26_ONE;
  // Both ends are compared because the most negative integer has no absolute value to test.
  return v >= -limit && v <= limit;
}

bool apiAnnotPointOk(const FixedPoint& p) { return apiAnnotFixedOk(p.x) && apiAnnotFixedOk(p.y); }

bool apiAnnotRectOk(const FixedRect& r) {
  return apiAnnotFixedOk(r.x0) && apiAnnotFixedOk(r.y0) && apiAnnotFixedOk(r.x1) && apiAnnotFixedOk(r.y1);
}

bool apiAnnotMatrixOk(const Matrix& m) {
  return apiAnnotFixedOk(m.a) && apiAnnotFixedOk(m.b) && apiAnnotFixedOk(m.c) && apiAnnotFixedOk(m.d) &&
         apiAnnotFixedOk(m.e) && apiAnnotFixedOk(m.f);
}

bool apiAnnotPathOk(const PathData& path) {
  if (path.count > 0 && path.nodes == nullptr) return false;
  for (int32_t i = 0; i < path.count; ++i) {
    const PathNode& n = path.nodes[i];
    if (n.type != PATH_CLOSE && !apiAnnotPointOk({n.x, n.y})) return false;
  }
  return true;
}

bool apiAnnotMappedOk(const Matrix& m, const FixedPoint& p) {
  if (!apiAnnotMatrixOk(m) || !apiAnnotPointOk(p)) return false;
  const double x = magnitude(p.x), y = magnitude(p.y);
  // Magnitudes are summed so that terms of opposite sign cannot hide a large one: a = 1, x = 6e6,
  // e = -6e6 maps to 0, yet the sum 1.2e7 is refused.
  return magnitude(m.a) * x + magnitude(m.c) * y + magnitude(m.e) <= ANNOT_NUMBER_LIMIT &&
         magnitude(m.b) * x + magnitude(m.d) * y + magnitude(m.f) <= ANNOT_NUMBER_LIMIT;
}

bool apiAnnotMappedOk(const Matrix& m, const FixedRect& r) {
  return apiAnnotMappedOk(m, FixedPoint{r.x0, r.y0}) && apiAnnotMappedOk(m, FixedPoint{r.x0, r.y1}) &&
         apiAnnotMappedOk(m, FixedPoint{r.x1, r.y0}) && apiAnnotMappedOk(m, FixedPoint{r.x1, r.y1});
}

bool apiAnnotMappedOk(const Matrix& m, const PathData& path) {
  if (path.count > 0 && path.nodes == nullptr) return false;
  for (int32_t i = 0; i < path.count; ++i) {
    const PathNode& n = path.nodes[i];
    if (n.type != PATH_CLOSE && !apiAnnotMappedOk(m, FixedPoint{n.x, n.y})) return false;
  }
  return true;
}

bool apiAnnotScaledOk(Fixed26 v, Fixed26 scale) {
  // A width of 5000 scaled by 2000 gives exactly 1e7 and passes; by 2001 it fails.
  return apiAnnotFixedOk(v) && apiAnnotFixedOk(scale) && magnitude(v) * magnitude(scale) <= ANNOT_NUMBER_LIMIT;
}

}  // namespace vex
