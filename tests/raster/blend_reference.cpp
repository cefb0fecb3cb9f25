#include "blend_reference.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vex {

namespace blendref {
namespace {

double refSeparable(int mode, double cb, double cs) {
  switch (mode) {
    case 0:
    case 1:
      return cs;
    case 2:
      return cb * cs;
    case 3:
      return cb + cs - cb * cs;
    case 4:
      return refSeparable(9, cs, cb);  // Overlay = HardLight, roles exchanged
    case 5:
      return std::min(cb, cs);
    case 6:
      return std::max(cb, cs);
    case 7:
      if (cb == 0) return 0;
      if (cs >= 1) return 1;
      return std::min(1.0, cb / (1 - cs));
    case 8:
      if (cb >= 1) return 1;
      if (cs <= 0) return 0;
      return 1 - std::min(1.0, (1 - cb) / cs);
    case 9:
      if (cs <= 0.5) return cb * 2 * cs;
      return refSeparable(3, cb, 2 * cs - 1);
    case 10: {
      if (cs <= 0.5) return cb - (1 - 2 * cs) * cb * (1 - cb);
      double d = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
      return cb + (2 * cs - 1) * (d - cb);
    }
    case 11:
      return std::fabs(cb - cs);
    case 12:
      return cb + cs - 2 * cb * cs;
  }
  return 0;
}

// Colours in r, g, b order here.
double refLum(const double c[3]) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }

// Moves c to luminosity l, then ClipColor: a colour out of range is drawn
// toward its luminosity until every channel is back in range.
void refSetLum(double c[3], double l) {
  double d = l - refLum(c);
  for (int i = 0; i < 3; ++i) c[i] += d;
  double L = refLum(c);
  double n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
  if (n < -1e-9)
    for (int i = 0; i < 3; ++i) c[i] = L + (c[i] - L) * L / (L - n);
  if (x > 1 + 1e-9)
    for (int i = 0; i < 3; ++i) c[i] = L + (c[i] - L) * (1 - L) / (x - L);
}

double refSat(const double c[3]) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

void refSetSat(double c[3], double s) {
  int mx = 0, mn = 0;
  for (int i = 1; i < 3; ++i) {
    if (c[i] > c[mx]) mx = i;
    if (c[i] < c[mn]) mn = i;
  }
  if (c[mx] == c[mn]) {
    c[0] = c[1] = c[2] = 0;
    return;
  }
  int md = 3 - mx - mn;
  c[md] = (c[md] - c[mn]) * s / (c[mx] - c[mn]);
  c[mx] = s;
  c[mn] = 0;
}

// Non-separable B in r, g, b order, ClipColor applied.
void refNonSeparable(int mode, const double cb[3], const double cs[3], double out[3]) {
  double t[3];
  switch (mode) {
    case 13:
      std::memcpy(t, cs, sizeof t);
      refSetSat(t, refSat(cb));
      std::memcpy(out, t, sizeof t);
      refSetLum(out, refLum(cb));
      return;
    case 14:
      std::memcpy(t, cb, sizeof t);
      refSetSat(t, refSat(cs));
      std::memcpy(out, t, sizeof t);
      refSetLum(out, refLum(cb));
      return;
    case 15:
      std::memcpy(out, cs, sizeof t);
      refSetLum(out, refLum(cb));
      return;
    case 16:
      std::memcpy(out, cb, sizeof t);
      refSetLum(out, refLum(cs));
      return;
  }
}

}  // namespace

bool reference(int mode, const uint8_t* s, const uint8_t* b, double out[4]) {
  double as = s[3] / 255.0, ab = b[3] / 255.0;
  double ar = as + ab - as * ab;
  double cs[3], cb[3], bl[3];
  for (int i = 0; i < 3; ++i) {  // to r, g, b
    cs[i] = s[2 - i] / 255.0;
    cb[i] = b[2 - i] / 255.0;
  }
  if (mode >= 13) {
    refNonSeparable(mode, cb, cs, bl);
  } else {
    for (int i = 0; i < 3; ++i) {
      if (mode == 7 && s[2 - i] == 255 && b[2 - i] == 0) return false;
      if (mode == 8 && s[2 - i] == 0 && b[2 - i] == 255) return false;
      bl[i] = refSeparable(mode, cb[i], cs[i]);
    }
  }
  // The compositing weights are defined in integer form: as/ar as k/256 with the
  // integer k, ab as ab/256 (so two opaque pixels mix 1/256 of Cs into B).
  uint32_t iar = s[3] + b[3] - ((s[3] * (b[3] + 1u)) >> 8);
  double f = iar ? ((s[3] * 256u) / iar) / 256.0 : 0;
  double abw = mode <= 1 ? 0 : b[3] / 256.0;
  for (int i = 0; i < 3; ++i) {
    double c = (1 - f) * cb[i] + f * ((1 - abw) * cs[i] + abw * bl[i]);
    out[2 - i] = c * 255;
  }
  out[3] = ar * 255;
  return true;
}

}  // namespace blendref

}  // namespace vex
