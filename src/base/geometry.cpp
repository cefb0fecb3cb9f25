#include "base/geometry.h"

namespace vex {

// Per-axis image of the interval [lo, hi] under scale s and offset t, as a
// normalised pair. The interval ends are the first operands of the products.
static void mapInterval(Fixed26& lo, Fixed26& hi, Fixed26 s, Fixed26 t) {
  Fixed26 u = fixedMul(lo, s);
  Fixed26 v = fixedMul(hi, s);
  if (s <= 0) {
    const Fixed26 w = u;
    u = v;
    v = w;
  }
  u = fixedWrapAdd(u, t);
  v = fixedWrapAdd(v, t);
  if (v < u) {
    const Fixed26 w = u;
    u = v;
    v = w;
  }
  lo = u;
  hi = v;
}

void transformRect(const Matrix& m, FixedRect& r) {
  if (matrixIsAxisAligned(m)) {
    mapInterval(r.x0, r.x1, m.a, m.e);
    mapInterval(r.y0, r.y1, m.d, m.f);
    return;
  }
  Fixed26 xs[4] = {r.x0, r.x0, r.x1, r.x1};
  Fixed26 ys[4] = {r.y0, r.y1, r.y0, r.y1};
  for (int i = 0; i < 4; ++i) transformPoint(m, xs[i], ys[i]);
  FixedRect out = {xs[0], ys[0], xs[0], ys[0]};
  for (int i = 1; i < 4; ++i) {
    if (xs[i] < out.x0) out.x0 = xs[i];
    if (xs[i] > out.x1) out.x1 = xs[i];
    if (ys[i] < out.y0) out.y0 = ys[i];
    if (ys[i] > out.y1) out.y1 = ys[i];
  }
  r = out;
}

void concatMatrix(Matrix& m, const Matrix& n) {
  const Matrix o = m;
  m.a = fixedWrapAdd(fixedMul(o.a, n.a), fixedMul(o.b, n.c));
  m.b = fixedWrapAdd(fixedMul(o.a, n.b), fixedMul(o.b, n.d));
  m.c = fixedWrapAdd(fixedMul(o.c, n.a), fixedMul(o.d, n.c));
  m.d = fixedWrapAdd(fixedMul(o.c, n.b), fixedMul(o.d, n.d));
  m.e = fixedWrapAdd(fixedWrapAdd(fixedMul(o.e, n.a), fixedMul(o.f, n.c)), n.e);
  m.f = fixedWrapAdd(fixedWrapAdd(fixedMul(o.e, n.b), fixedMul(o.f, n.d)), n.f);
}

void scaleMatrix(Matrix& m, Fixed26 sx, Fixed26 sy) {
  m.a = fixedMul(m.a, sx);
  m.c = fixedMul(m.c, sx);
  m.b = fixedMul(m.b, sy);
  m.d = fixedMul(m.d, sy);
}

void invertMatrix(Matrix& m) {
  if (matrixIsAxisAligned(m)) {
    m.e = fixedWrapNeg(m.e);
    m.f = fixedWrapNeg(m.f);
    if (m.a != FIXED26_ONE) {
      m.a = fixedReciprocal(m.a);
      m.e = fixedMul(m.e, m.a);
    }
    if (m.d != FIXED26_ONE) {
      m.d = fixedReciprocal(m.d);
      m.f = fixedMul(m.f, m.d);
    }
    return;
  }
  const Matrix o = m;
  constexpr int64_t LARGE_DET = int64_t(1) << 42;  // 65536.0
  constexpr int64_t ONE_SQUARED = int64_t(1) << 52;
  const Fixed26 det = fixedWrapSub(fixedMul(o.a, o.d), fixedMul(o.b, o.c));
  Fixed26 inv;
  unsigned s;
  if (det > -LARGE_DET && det < LARGE_DET) {
    // A determinant this small cannot be -1 with a trapping dividend.
    inv = det == 0 ? FIXED26_MAX : ONE_SQUARED / det;
    s = 0;
  } else {
    // Divide a large determinant down first so the reciprocal keeps its
    // precision; det >> 16 is at least 2^26 in magnitude here.
    inv = ONE_SQUARED / fixedShiftRight(det, 16);
    s = 16;
  }
  m.e = fixedShiftRight(fixedMul(fixedWrapSub(fixedMul(o.c, o.f), fixedMul(o.d, o.e)), inv), s);
  m.f = fixedShiftRight(fixedMul(fixedWrapSub(fixedMul(o.b, o.e), fixedMul(o.a, o.f)), inv), s);
  m.b = fixedShiftRight(fixedMul(fixedWrapNeg(o.b), inv), s);
  m.c = fixedShiftRight(fixedMul(fixedWrapNeg(o.c), inv), s);
  m.a = fixedShiftRight(fixedMul(o.d, inv), s);
  m.d = fixedShiftRight(fixedMul(o.a, inv), s);
}

}  // namespace vex
