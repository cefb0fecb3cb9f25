// Number conversions of the viewer: float to whole numbers truncating
// toward zero with saturation (no out-of-range conversion), 64-bit sums
// brought back to 32 bits, and Fixed26 products to whole pixels rounded up.
#pragma once

#include <cstdint>

#include "base/fixed26.h"

namespace vex {

// trunc(f); NaN gives 0, values past the 64-bit range its ends.
inline int64_t truncSaturated(float f) {
  if (f != f) return 0;
  if (f >= 9223372036854775808.0f) return INT64_MAX;
  if (f < -9223372036854775808.0f) return INT64_MIN;
  return static_cast<int64_t>(f);
}

// a + b and a - b, held at the ends of the 64-bit range.
inline int64_t addSaturated(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}
inline int64_t subSaturated(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? INT64_MAX : INT64_MIN;
  return r;
}

inline int32_t clampTo32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// A Fixed26 value rounded up to a whole number: (v + 0x3FFFFFF) >> 26.
inline int64_t ceilPixels(Fixed26 v) { return fixedShiftRight(fixedWrapAdd(v, FIXED26_ONE - 1), 26); }

// A whole number times a Fixed26, wrapping.
inline Fixed26 timesWhole(int64_t n, Fixed26 v) { return fixedWrapMulRaw(n, v); }

}  // namespace vex
