// Points, rectangles and affine matrices in Fixed26, with the operations every
// subsystem uses to map geometry. All of them work in place on records the
// caller owns; none fails, reports an error or allocates.
#pragma once

#include "base/fixed26.h"

namespace vex {

struct FixedPoint {
  Fixed26 x;
  Fixed26 y;
};

// In a normalised rectangle (x0, y0) is the minimum corner and (x1, y1) the
// maximum corner.
struct FixedRect {
  Fixed26 x0;
  Fixed26 y0;
  Fixed26 x1;
  Fixed26 y1;
};

// A point (x, y) maps to (a*x + c*y + e, b*x + d*y + f). Axis-aligned when
// b = 0 and c = 0.
struct Matrix {
  Fixed26 a;
  Fixed26 b;
  Fixed26 c;
  Fixed26 d;
  Fixed26 e;
  Fixed26 f;
};

// The empty box: minimum 2147483647.0, maximum -2147483648.0. Every bounding
// box starts here and is widened with rectInclude; the first point included
// makes the box that single point.
constexpr Fixed26 RECT_EMPTY_MIN = 0x1FFFFFFFC000000;
constexpr Fixed26 RECT_EMPTY_MAX = static_cast<Fixed26>(0xFE00000000000000ULL);

constexpr Matrix MATRIX_IDENTITY = {FIXED26_ONE, 0, 0, FIXED26_ONE, 0, 0};

inline void rectSetEmpty(FixedRect& r) {
  r.x0 = RECT_EMPTY_MIN;
  r.y0 = RECT_EMPTY_MIN;
  r.x1 = RECT_EMPTY_MAX;
  r.y1 = RECT_EMPTY_MAX;
}

// Widens the box to contain (x, y); the four tests are independent.
inline void rectInclude(FixedRect& r, Fixed26 x, Fixed26 y) {
  if (x < r.x0) r.x0 = x;
  if (x > r.x1) r.x1 = x;
  if (y < r.y0) r.y0 = y;
  if (y > r.y1) r.y1 = y;
}

inline bool matrixIsAxisAligned(const Matrix& m) { return m.b == 0 && m.c == 0; }

// Replaces (x, y) by its image under m. The coordinates are the first operands
// of the products; sums wrap.
inline void transformPoint(const Matrix& m, Fixed26& x, Fixed26& y) {
  if (matrixIsAxisAligned(m)) {
    const Fixed26 nx = fixedWrapAdd(fixedMul(x, m.a), m.e);
    const Fixed26 ny = fixedWrapAdd(fixedMul(y, m.d), m.f);
    x = nx;
    y = ny;
    return;
  }
  const Fixed26 nx = fixedWrapAdd(fixedWrapAdd(fixedMul(x, m.a), fixedMul(y, m.c)), m.e);
  const Fixed26 ny = fixedWrapAdd(fixedWrapAdd(fixedMul(x, m.b), fixedMul(y, m.d)), m.f);
  x = nx;
  y = ny;
}

inline void mapPoint(const Matrix& m, FixedPoint& p) { transformPoint(m, p.x, p.y); }

// Image of the direction (x, y): the linear part only, no translation.
inline void transformVector(const Matrix& m, Fixed26& x, Fixed26& y) {
  const Fixed26 nx = fixedWrapAdd(fixedMul(x, m.a), fixedMul(y, m.c));
  const Fixed26 ny = fixedWrapAdd(fixedMul(x, m.b), fixedMul(y, m.d));
  x = nx;
  y = ny;
}

// Replaces r by the normalised bounding box of its four transformed corners.
void transformRect(const Matrix& m, FixedRect& r);

// m becomes m followed by n (the row-vector product m * n). The entries of m are
// the first operands of every product.
void concatMatrix(Matrix& m, const Matrix& n);

// a and c scaled by sx, b and d by sy; e and f unchanged.
void scaleMatrix(Matrix& m, Fixed26 sx, Fixed26 sy);

// Replaces m by its inverse. A singular matrix (or an axis-aligned one with a
// zero scale) gives entries computed from FIXED26_MAX, not an inverse; callers
// that can meet one check it themselves.
void invertMatrix(Matrix& m);

}  // namespace vex
