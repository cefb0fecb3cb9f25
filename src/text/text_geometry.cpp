/*
 * Computes a vector's length in Fixed26, sparing vectors along an axis the rounding of single
 * precision.
 */
#include "text/text_geometry.h"

#include <cmath>

namespace vex {

Fixed26 vectorLength(Fixed26 a, Fixed26 b) {
  if (a == 0) return b < 0 ? fixedWrapNeg(b) : b;
  if (b == 0) return a < 0 ? fixedWrapNeg(a) : a;
  return fixedFromFloat(hypotf(static_cast<float>(a) / 67108864.0f, static_cast<float>(b) / 67108864.0f));
}

}  // namespace vex
