// Fixed26: the engine's number type. A signed 64-bit integer read as a
// fixed-point value with 26 fraction bits (1.0 is 0x4000000). Products and
// quotients follow fixed, bit-exact rules (no 128-bit arithmetic, no floating
// point): their results reach the rasteriser and the numbers written into PDF
// files, so every build must give the same bits.
//
// All shifts and wrapping operations are done on unsigned 64-bit values so that
// overflow wraps by definition instead of being undefined behaviour.
#pragma once

#include <cstdint>

namespace vex {

typedef int64_t Fixed26;

// 1.0 and 0.5 as Fixed26.
constexpr Fixed26 FIXED26_ONE = 0x4000000;
constexpr Fixed26 FIXED26_HALF = 0x2000000;
// The largest value: the result of every division by zero.
constexpr Fixed26 FIXED26_MAX = INT64_MAX;
constexpr Fixed26 FIXED26_MIN = INT64_MIN;

// ---- Wrapping helpers (unsigned arithmetic, results read back as signed) ----

// a + b, wrapping in 64 bits.
inline Fixed26 fixedWrapAdd(Fixed26 a, Fixed26 b) {
  return static_cast<Fixed26>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// a - b, wrapping in 64 bits.
inline Fixed26 fixedWrapSub(Fixed26 a, Fixed26 b) {
  return static_cast<Fixed26>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// -a, wrapping (the most negative value stays itself).
inline Fixed26 fixedWrapNeg(Fixed26 a) { return static_cast<Fixed26>(0 - static_cast<uint64_t>(a)); }

// Low 64 bits of the signed product a * b.
inline Fixed26 fixedWrapMulRaw(int64_t a, int64_t b) {
  return static_cast<Fixed26>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Arithmetic right shift (rounds toward minus infinity), 0 <= s <= 63.
inline int64_t fixedShiftRight(int64_t v, unsigned s) {
  uint64_t u = static_cast<uint64_t>(v) >> s;
  if (v < 0 && s != 0) u |= ~(~static_cast<uint64_t>(0) >> s);
  return static_cast<int64_t>(u);
}

// Left shift keeping the low 64 bits, 0 <= s <= 63.
inline int64_t fixedShiftLeft(int64_t v, unsigned s) {
  return static_cast<int64_t>(static_cast<uint64_t>(v) << s);
}

// ---- Product and quotient ----

// Product p * q. The first operand is classed by magnitude and both operands
// are pre-shifted so that the shifts add up to 26; low bits of large operands
// are dropped and every product is truncated toward minus infinity. The
// operands are not interchangeable: swapping them can change the low bits.
inline Fixed26 fixedMul(Fixed26 p, Fixed26 q) {
  constexpr int64_t SMALL = int64_t(1) << 31;   // +-32.0
  constexpr int64_t MEDIUM = int64_t(1) << 42;  // +-65536.0
  constexpr int64_t NARROW_TOP = int64_t(1) << 28;  // 4.0
  const bool qSmall = q >= -SMALL && q <= SMALL;
  if (p >= -SMALL && p <= SMALL) {
    if (qSmall) return fixedShiftRight(fixedWrapMulRaw(p, q), 26);
    return fixedShiftRight(fixedWrapMulRaw(p, fixedShiftRight(q, 12)), 14);
  }
  if (p >= -MEDIUM && p <= MEDIUM) {
    if (q >= -SMALL && q <= NARROW_TOP)
      return fixedShiftRight(fixedWrapMulRaw(fixedShiftRight(p, 12), q), 14);
    return fixedShiftRight(fixedWrapMulRaw(fixedShiftRight(p, 12), fixedShiftRight(q, 12)), 2);
  }
  if (qSmall) return fixedShiftRight(fixedWrapMulRaw(fixedShiftRight(p, 20), q), 6);
  return fixedShiftLeft(fixedWrapMulRaw(fixedShiftRight(p, 20), fixedShiftRight(q, 12)), 6);
}

// Quotient a / b (integer divisions truncate toward zero):
//   b = 0                          -> FIXED26_MAX
//   |a| <= 1024.0                  -> (a << 26) / b
//   else |b| <= 2^17 units         -> (a / b) << 26
//   else                           -> (a << 10) / (b >> 16)
// The one quotient that cannot be represented, the most negative value divided
// by -1 unit, would trap in the machine division; it saturates to FIXED26_MAX,
// the same answer as a division by zero. (The most negative value is what
// fixedFromFloat gives for NaN, so it does reach here.)
inline Fixed26 fixedDiv(Fixed26 a, Fixed26 b) {
  constexpr int64_t NEAR = int64_t(1) << 36;      // +-1024.0
  constexpr int64_t TINY = int64_t(1) << 17;      // +-1/512
  if (b == 0) return FIXED26_MAX;
  if (a >= -NEAR && a <= NEAR) return fixedShiftLeft(a, 26) / b;  // |a << 26| <= 2^62
  if (b >= -TINY && b <= TINY) {
    if (a == INT64_MIN && b == -1) return FIXED26_MAX;
    return fixedShiftLeft(a / b, 26);
  }
  // |b| > 2^17, so b >> 16 is neither 0 nor -1: this division cannot trap.
  return fixedShiftLeft(a, 10) / fixedShiftRight(b, 16);
}

// Reciprocal 1 / x, that is 2^52 / x; FIXED26_MAX for 0.
inline Fixed26 fixedReciprocal(Fixed26 x) { return fixedDiv(FIXED26_ONE, x); }

// ---- Conversions ----

// The single-precision product f * 67108864.0 truncated toward zero
// (0.1 gives 6710886, -0.1 gives -6710886). Every float with |f| < 2^37 gives
// that exact value. The rest cannot be represented and are saturated instead
// of reaching an out-of-range conversion:
//   f >= 2^37 and +infinity   -> FIXED26_MAX
//   f <= -2^37 and -infinity  -> FIXED26_MIN
//   NaN                       -> FIXED26_MIN (0x8000000000000000, the value
//                                 the machine conversion gives for NaN)
inline Fixed26 fixedFromFloat(float f) {
  const float v = f * 67108864.0f;
  if (v != v) return FIXED26_MIN;
  if (v >= 9223372036854775808.0f) return FIXED26_MAX;  // 2^63
  if (v < -9223372036854775808.0f) return FIXED26_MIN;
  return static_cast<Fixed26>(v);
}

// v rounded to the nearest float, then scaled by 2^-26 in single precision.
inline float fixedToFloat(Fixed26 v) {
  const float f = static_cast<float>(v);
  return f * 1.490116119384765625e-8f;  // exactly 2^-26
}

// The integer i as a Fixed26.
inline Fixed26 fixedFromInt(int32_t i) { return static_cast<Fixed26>(i) * FIXED26_ONE; }

// Nearest integer, halves upward: (v + 0.5) >> 26 (2.5 -> 3, -2.5 -> -2).
// The integer part toward minus infinity is fixedShiftRight(v, 26).
inline int64_t fixedRound(Fixed26 v) { return fixedShiftRight(fixedWrapAdd(v, FIXED26_HALF), 26); }

}  // namespace vex
