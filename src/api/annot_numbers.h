// The bounds every annotation number a caller hands in keeps to: the
// property setters and the creation calls refuse NaN, the infinities and
// magnitudes past the limit before anything changes, so no annotation is
// made or changed with numbers a PDF cannot hold.
#pragma once

#include "base/fixed26.h"
#include "base/geometry.h"

namespace vex {

struct PathData;

// The largest coordinate, width, size or dash length (either sign) an
// annotation takes: past it the scaling of a Rect change and the widened
// boxes of the drawn kinds leave Fixed26, and no page is that large.
constexpr double ANNOT_NUMBER_LIMIT = 1e7;
// Whether a caller's number is finite and within the limit (NaN is not);
// the array form checks count numbers.
bool apiAnnotNumberOk(double v);
bool apiAnnotNumbersOk(const float* values, int64_t count);
// The same for values already in Fixed26 (where NaN and the infinities
// arrive saturated, outside the limit): one value, a point, the four of a
// Rect, the six of a matrix, every point of a path (close nodes carry none).
bool apiAnnotFixedOk(Fixed26 v);
bool apiAnnotPointOk(const FixedPoint& p);
bool apiAnnotRectOk(const FixedRect& r);
bool apiAnnotMatrixOk(const Matrix& m);
bool apiAnnotPathOk(const PathData& path);

// Whether matrix m (within the limit itself) maps a point, the corners of
// a rectangle or every point of a path within the limit with no product
// past it either: the Fixed26 products wrap, so a check of the mapped
// value alone could pass a wrapped one.
bool apiAnnotMappedOk(const Matrix& m, const FixedPoint& p);
bool apiAnnotMappedOk(const Matrix& m, const FixedRect& r);
bool apiAnnotMappedOk(const Matrix& m, const PathData& path);
// Whether v (a width or size) scaled by scale stays within the limit.
bool apiAnnotScaledOk(Fixed26 v, Fixed26 scale);

}  // namespace vex
