// Fixed26 arithmetic and matrix operations: the documented edge cases as one
// table, a randomized comparison of products and quotients against exact
// 128-bit rational results, and the conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/geometry.h"

using namespace vex;

namespace {

// Multiples of U are raw units: 4095 * U is 4095 steps of 2^-26, while fx(4095) is 4095.0.
constexpr Fixed26 U = 1;  // one unit, 2^-26

// Exact Fixed26 of a double that is a multiple of 2^-26.
constexpr Fixed26 fx(double v) { return static_cast<Fixed26>(v * 67108864.0); }

// Expected values written out by hand in the matrix rows must follow this order, since rows are
// compared by index.
std::vector<Fixed26> mv(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }
std::vector<Fixed26> rv(const FixedRect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

Matrix mat(double a, double b, double c, double d, double e, double f) {
  return {fx(a), fx(b), fx(c), fx(d), fx(e), fx(f)};
}

// One row: the values an operation produced and, per value, the inclusive range
// it must fall in (lo == hi for exact results).
struct Case {
  std::string what;
  std::vector<Fixed26> got;
  std::vector<Fixed26> lo;
  std::vector<Fixed26> hi;
};

// With want as both bounds, the two range checks in EdgeCaseTable together demand equality.
Case exact(std::string what, std::vector<Fixed26> got, std::vector<Fixed26> want) {
  return {std::move(what), std::move(got), want, want};
}

// The operations run while the table is being built, so one that traps ends the test before any
// row is compared.
std::vector<Case> edgeCases() {
  std::vector<Case> t;
  // Products: truncation toward minus infinity and the operand classes.
  t.push_back(exact("mul 1.5*2", {fixedMul(fx(1.5), fx(2))}, {fx(3)}));
  t.push_back(exact("mul -3*2.5", {fixedMul(fx(-3), fx(2.5))}, {fx(-7.5)}));
  t.push_back(exact("mul 1u*0.5", {fixedMul(1 * U, fx(0.5))}, {0}));
  // The product is -2^25, and shifting it right by 26 rounds down to -1 unit, where the positive
  // row above gives 0.
  t.push_back(exact("mul -1u*0.5", {fixedMul(-1 * U, fx(0.5))}, {-1 * U}));
  t.push_back(exact("mul 32*1 (small)", {fixedMul(fx(32), fx(1))}, {fx(32)}));
  // 32.0 is 2^31 units, the last small value. Anything above it loses its low 12 bits before
  // multiplying, and 4095 is the largest amount that vanishes whole.
  t.push_back(exact("mul (32+4095u)*1 (medium)", {fixedMul(fx(32) + 4095 * U, fx(1))}, {fx(32)}));
  t.push_back(exact("mul (40+4095u)*5", {fixedMul(fx(40) + 4095 * U, fx(5))}, {fx(200)}));
  t.push_back(exact("mul (40+4095u)*4", {fixedMul(fx(40) + 4095 * U, fx(4))}, {fx(160)}));
  // 4.0 is 2^28 units, the last narrow factor, so one unit more makes the second operand lose 12
  // bits too. Keeping that unit would make the result 40 units larger.
  t.push_back(exact("mul (40+4095u)*(4+1u)", {fixedMul(fx(40) + 4095 * U, fx(4) + U)}, {fx(160)}));
  // The narrow range is lopsided, from -2^31 to 2^28 units. -8.0 + 1u is inside it and keeps its
  // last unit, which adds 40 units to -320.
  t.push_back(exact("mul 40*(-8+1u) narrow", {fixedMul(fx(40), fx(-8) + U)}, {fx(-320) + 40 * U}));
  // 8.0 - 1u is 2^29 - 1 units, outside the narrow range, so it is cut to 2^17 - 1 steps of 2^12
  // units. The result falls short of 320 by 40 * 2^-14.
  t.push_back(exact("mul 40*(8-1u) not narrow", {fixedMul(fx(40), fx(8) - U)}, {fx(319.99755859375)}));
  t.push_back(exact("mul 100000*2 (large, small)", {fixedMul(fx(100000), fx(2))}, {fx(200000)}));
  // Dropping 20 and 12 bits removes 32 in all, six more than the format needs, so this class ends
  // with a left shift by 6.
  t.push_back(exact("mul 100000*100 (large, not small)", {fixedMul(fx(100000), fx(100))}, {fx(10000000)}));
  t.push_back(exact("mul 3*100000 (small, not small)", {fixedMul(fx(3), fx(100000))}, {fx(300000)}));
  // Quotients.
  t.push_back(exact("div 1/3", {fixedDiv(fx(1), fx(3))}, {fx(1) / 3}));
  t.push_back(exact("div -7/2", {fixedDiv(fx(-7), fx(2))}, {fx(-3.5)}));
  // 2048.0 is 2^37 units, too large to shift left by 26 in 64 bits. The quotient is (a << 10) / (b
  // >> 16), here 2^47 / 2^11 = 2^36 units, or 1024.0.
  t.push_back(exact("div 2048/2", {fixedDiv(fx(2048), fx(2))}, {fx(1024)}));
  // A divisor of up to 2^17 units has too few bits to lose 16, so whole numbers are divided first
  // and then scaled: 2^37 / 2^16 = 2^21.
  t.push_back(exact("div 2048/2^16u", {fixedDiv(fx(2048), 65536 * U)}, {fx(2097152)}));
  t.push_back(exact("div x/0", {fixedDiv(fx(5), 0), fixedDiv(fx(-5), 0), fixedDiv(0, 0), fixedDiv(INT64_MIN, 0)},
                    {FIXED26_MAX, FIXED26_MAX, FIXED26_MAX, FIXED26_MAX}));
  // The machine division of the most negative value by -1 traps; it saturates.
  t.push_back(exact("div MIN/-1u saturates", {fixedDiv(INT64_MIN, -1 * U)}, {FIXED26_MAX}));
  // NaN converts to FIXED26_MIN, as the Conversions test also requires, so this takes the same
  // path as the row above.
  t.push_back(exact("div NaN/-1u saturates", {fixedDiv(fixedFromFloat(NAN), -1 * U)}, {FIXED26_MAX}));
  // Points and vectors.
  {
    Fixed26 x = fx(1), y = fx(1);
    transformPoint(mat(2, 0, 0, 3, 10, 20), x, y);
    t.push_back(exact("transformPoint scale+move", {x, y}, {fx(12), fx(23)}));
    x = fx(2), y = fx(3);
    // x' = a*x + c*y + e = -3 + 5 = 2 and y' = b*x + d*y + f = 2.
    transformPoint(mat(0, 1, -1, 0, 5, 0), x, y);
    t.push_back(exact("transformPoint rotate", {x, y}, {fx(2), fx(2)}));
    FixedPoint p = {fx(2), fx(3)};
    mapPoint(mat(0, 1, -1, 0, 5, 0), p);
    t.push_back(exact("mapPoint rotate", {p.x, p.y}, {fx(2), fx(2)}));
    x = fx(1), y = fx(1);
    transformVector(mat(2, 0, 0, 3, 10, 20), x, y);
    t.push_back(exact("transformVector", {x, y}, {fx(2), fx(3)}));
  }
  // Rectangles.
  {
    FixedRect r = {fx(1), fx(2), fx(3), fx(4)};
    transformRect(mat(0, 1, -1, 0, 0, 0), r);
    t.push_back(exact("transformRect rotate", rv(r), {fx(-4), fx(1), fx(-2), fx(3)}));
    r = {fx(1), fx(2), fx(3), fx(4)};
    transformRect(mat(-1, 0, 0, 1, 0, 0), r);
    t.push_back(exact("transformRect mirror", rv(r), {fx(-3), fx(2), fx(-1), fx(4)}));
    r = {fx(3), fx(4), fx(1), fx(2)};
    transformRect(mat(1, 0, 0, 1, 0, 0), r);
    t.push_back(exact("transformRect normalises", rv(r), {fx(1), fx(2), fx(3), fx(4)}));
    rectSetEmpty(r);
    // The empty box has its corners swapped, and transforming sorts them. Even the identity
    // therefore turns it into the largest box, so callers cannot expect emptiness to survive.
    transformRect(MATRIX_IDENTITY, r);
    t.push_back(exact("transformRect empty box, identity", rv(r),
                      {fx(-2147483648.0), fx(-2147483648.0), fx(2147483647.0), fx(2147483647.0)}));
    rectSetEmpty(r);
    // 2147483647.0 * 2 gives an intermediate of 2^64 - 2^33, which wraps to -2^33 and shifts down
    // by 6 to -2.0. The other corner wraps to exactly 0.
    transformRect(mat(2, 0, 0, 2, 0, 0), r);
    t.push_back(exact("transformRect empty box, scale 2 wraps", rv(r), {fx(-2), fx(-2), 0, 0}));
  }
  // Matrices.
  {
    Matrix m = mat(2, 0, 0, 2, 1, 1);
    // The matrix already in m applies first and the argument second: the move here is 1 + 10,
    // while in the next row it is 10 * 2 + 1.
    concatMatrix(m, mat(1, 0, 0, 1, 10, 20));
    t.push_back(exact("concat scale then move", mv(m), mv(mat(2, 0, 0, 2, 11, 21))));
    m = mat(1, 0, 0, 1, 10, 20);
    concatMatrix(m, mat(2, 0, 0, 2, 1, 1));
    t.push_back(exact("concat move then scale", mv(m), mv(mat(2, 0, 0, 2, 21, 41))));
    m = mat(0, 1, -1, 0, 0, 0);
    concatMatrix(m, mat(0, 1, -1, 0, 3, 4));
    t.push_back(exact("concat two quarter turns", mv(m), mv(mat(-1, 0, 0, -1, 3, 4))));
    m = mat(1, 2, 3, 4, 5, 6);
    // The factors scale x outputs (a, c) and y outputs (b, d), and the translation stays as it
    // was.
    scaleMatrix(m, fx(2), fx(3));
    t.push_back(exact("scaleMatrix", mv(m), mv(mat(2, 6, 6, 12, 5, 6))));
    m = mat(1, 0, 0, 1, 5, 7);
    invertMatrix(m);
    t.push_back(exact("invert translation", mv(m), mv(mat(1, 0, 0, 1, -5, -7))));
    m = mat(2, 0, 0, 4, 6, 8);
    invertMatrix(m);
    t.push_back(exact("invert axis-aligned", mv(m), mv(mat(0.5, 0, 0, 0.25, -3, -2))));
    m = mat(2, 1, 1, 3, 5, 7);
    invertMatrix(m);
    // Exact inverse {0.6, -0.2, -0.2, 0.4, -1.6, -1.8}: every entry a little
    // (under 8 units) nearer to zero.
    const double want[6] = {0.6, -0.2, -0.2, 0.4, -1.6, -1.8};
    Case c{"invert general (det 5)", mv(m), {}, {}};
    for (double w : want) {
      const Fixed26 e = static_cast<Fixed26>(w * 67108864.0);  // truncated toward zero
      // Each exact value has a fraction; nearer to zero by less than 8 units
      // means e - 7 .. e above zero and e .. e + 7 below it.
      if (w > 0) {
        // For 0.6 the exact value is 40265318.4 units, so e is 40265318 and the range is 40265311
        // to 40265318.
        c.lo.push_back(e - 7), c.hi.push_back(e);
      } else {
        c.lo.push_back(e), c.hi.push_back(e + 7);
      }
    }
    t.push_back(c);
    m = mat(0, 0, 0, 3, 5, 7);
    // 1/a saturates to FIXED26_MAX. Multiplying it by -5 drops 12 bits and wraps: the low 64 bits
    // are 5 * 2^26, and shifting right by 14 leaves 5 * 2^12 = 0x5000.
    invertMatrix(m);
    t.push_back(exact("invert with a = 0", mv(m), {FIXED26_MAX, 0, 0, fx(1) / 3, 0x5000, fixedMul(fx(-7), fx(1) / 3)}));
    m = mat(1, 1, 1, 1, 0, 0);
    invertMatrix(m);  // det 0: computed from the largest value, no trap
    t.push_back(exact("invert singular", mv(m),
                      {fixedMul(fx(1), FIXED26_MAX), fixedMul(fx(-1), FIXED26_MAX), fixedMul(fx(-1), FIXED26_MAX),
                       fixedMul(fx(1), FIXED26_MAX), 0, 0}));
    m = mat(300, 0, 1, 300, 0, 0);  // det 90000: reciprocal of det >> 16
    invertMatrix(m);
    // A plain reciprocal of 90000 would be only 745 units. This one carries 16 extra bits
    // (48867183), which the shifts by 16 below take off after multiplying.
    const Fixed26 inv = (int64_t(1) << 52) / (fx(90000) >> 16);
    t.push_back(exact("invert large det", mv(m),
                      {fixedMul(fx(300), inv) >> 16, 0, fixedMul(fx(-1), inv) >> 16, fixedMul(fx(300), inv) >> 16, 0, 0}));
  }
  return t;
}

TEST(Fixed26, EdgeCaseTable) {
  for (const Case& c : edgeCases()) {
    // The loop indexes the bounds by the position in got, so the lengths must agree first.
    ASSERT_EQ(c.got.size(), c.lo.size()) << c.what;
    for (size_t i = 0; i < c.got.size(); ++i) {
      EXPECT_GE(c.got[i], c.lo[i]) << c.what << " value " << i;
      EXPECT_LE(c.got[i], c.hi[i]) << c.what << " value " << i;
    }
  }
}

// ---- Randomized comparison with exact rational results ----

typedef __int128 I128;

// Working in 128 bits lets even INT64_MIN have a positive counterpart.
I128 iabs(I128 v) { return v < 0 ? -v : v; }
bool fits64(I128 v) { return v >= INT64_MIN && v <= INT64_MAX; }

// Operands of every magnitude, with extra weight on the class boundaries.
int64_t randomOperand(std::mt19937_64& rng) {
  static const int64_t edges[] = {int64_t(1) << 31, int64_t(1) << 28, int64_t(1) << 42, int64_t(1) << 36,
                                  int64_t(1) << 17, int64_t(1) << 16, int64_t(1) << 26, 0};
  const uint64_t r = rng();
  int64_t v;
  if ((r & 7) == 0) {
    // One operand in eight lies within 2 units of an edge, which tests both sides of the inclusive
    // limits. The edge 0 also supplies zero divisors.
    v = edges[(r >> 3) % 8] + static_cast<int64_t>((r >> 8) % 5) - 2;
  } else {
    const unsigned bits = static_cast<unsigned>((r >> 3) % 63);  // 0..62
    // Setting the top bit fixes the magnitude: bits = 3 gives 8 to 15. The largest result is 2^63
    // - 1, so the negation below cannot overflow.
    v = static_cast<int64_t>(rng() & ((uint64_t(1) << bits) - 1)) | (int64_t(1) << bits);
  }
  return (r >> 62) & 1 ? -v : v;
}

TEST(Fixed26, RandomProductsStayWithinTheTruncationBound) {
  // The fixed seed makes a failing pair come up again on the next run.
  std::mt19937_64 rng(20240611);
  long checked[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 1000000; ++i) {
    const int64_t p = randomOperand(rng), q = randomOperand(rng);
    const int64_t r = fixedMul(p, q);
    const bool pSmall = p >= -(int64_t(1) << 31) && p <= (int64_t(1) << 31);
    const bool pMedium = !pSmall && p >= -(int64_t(1) << 42) && p <= (int64_t(1) << 42);
    const bool qSmall = q >= -(int64_t(1) << 31) && q <= (int64_t(1) << 31);
    const bool qNarrow = q >= -(int64_t(1) << 31) && q <= (int64_t(1) << 28);
    // sp and sq are the low bits dropped from p and q before multiplying, and cls numbers the six
    // combinations for the coverage count.
    int sp, sq, cls;
    if (pSmall) {
      sp = 0, sq = qSmall ? 0 : 12, cls = qSmall ? 0 : 1;
    } else if (pMedium) {
      sp = 12, sq = qNarrow ? 0 : 12, cls = qNarrow ? 2 : 3;
    } else {
      sp = 20, sq = qSmall ? 0 : 12, cls = qSmall ? 4 : 5;
    }
    const I128 ideal = (static_cast<I128>(p) >> sp) * (static_cast<I128>(q) >> sq);
    const int post = 26 - sp - sq;  // right shift, or a left shift of 6 when negative
    // Bit-exact wrapping behaviour, computed independently in 128 bits.
    const int64_t low = static_cast<int64_t>(static_cast<uint64_t>(ideal));
    // The left shift is done unsigned so that lost high bits wrap instead of overflowing a signed
    // value.
    const int64_t wrapped = post >= 0 ? (low >> post) : static_cast<int64_t>(static_cast<uint64_t>(low) << -post);
    ASSERT_EQ(r, wrapped) << p << " * " << q;
    if (!fits64(ideal) || (post < 0 && !fits64(ideal * 64))) continue;  // documented wrap
    // |r * 2^26 - p*q| <= |p|*(2^sq - 1) + |q|*(2^sp - 1) + (2^sp - 1)(2^sq - 1) + 2^26.
    const I128 dp = (I128(1) << sp) - 1, dq = (I128(1) << sq) - 1;
    // With both operands small, dp and dq are 0 and the bound shrinks to 2^26, which is one unit
    // of the result.
    const I128 bound = iabs(p) * dq + iabs(q) * dp + dp * dq + (I128(1) << 26);
    const I128 err = static_cast<I128>(r) * (I128(1) << 26) - static_cast<I128>(p) * q;
    ASSERT_LE(iabs(err), bound) << p << " * " << q;
    if (cls == 0) {  // both small: exactly the floor of the product
      ASSERT_LE(err, 0) << p << " * " << q;
      ASSERT_GT(err, -(I128(1) << 26)) << p << " * " << q;
    }
    ++checked[cls];
  }
  // Wrapped products never reach the counters, so this fails if the generator stops giving a class
  // enough products that fit.
  for (int c = 0; c < 6; ++c) EXPECT_GT(checked[c], 10000) << "class " << c;
}

TEST(Fixed26, RandomQuotientsStayWithinTheTruncationBound) {
  std::mt19937_64 rng(97531);
  long checked[3] = {0, 0, 0};
  for (int i = 0; i < 1000000; ++i) {
    const int64_t a = randomOperand(rng), b = randomOperand(rng);
    const int64_t r = fixedDiv(a, b);
    if (b == 0) {
      ASSERT_EQ(r, FIXED26_MAX);
      continue;
    }
    const I128 A = a, B = b, R = r;
    const I128 scaled = A * (I128(1) << 26);  // a * 2^26, exact numerator of a / b
    // 2^36 units is 1024.0, and up to there a * 2^26 stays within 2^62, so nothing needs to be
    // dropped.
    if (a >= -(int64_t(1) << 36) && a <= (int64_t(1) << 36)) {
      ASSERT_EQ(R, scaled / B) << a << " / " << b;  // truncated toward zero, < 1 unit off
      ++checked[0];
    } else if (b >= -(1 << 17) && b <= (1 << 17)) {
      const I128 q = A / B;
      // For a = 2^37 and b = 1 the scaled quotient is 2^63, one too many for 64 bits, and the
      // wrapped -2^63 is expected. A quotient of 2^63 itself comes only from INT64_MIN / -1, which
      // saturates.
      if (!fits64(q * (I128(1) << 26))) {
        ASSERT_EQ(r, q == (I128(1) << 63) ? FIXED26_MAX : static_cast<int64_t>(static_cast<uint64_t>(q) << 26))
            << a << " / " << b;
        continue;
      }
      // Integer quotient: less than 1.0 off, toward zero.
      ASSERT_LT(iabs(R * B - scaled), iabs(B) * (I128(1) << 26)) << a << " / " << b;
      ++checked[1];
    } else {
      // The shift rounds down, so db is 0 to 65535 for negative divisors too. As b is beyond 2^17
      // either way, b2 is at least 2 or at most -3, never 0 or -1.
      const I128 b2 = B >> 16, db = B - b2 * 65536;
      // Beyond 2^53 units a << 10 wraps before the division, so only the wrapped result can be
      // compared. Leaving here also keeps the products below within 2^126, which 128 bits hold.
      if (!fits64(A * 1024)) {
        ASSERT_EQ(r, static_cast<int64_t>(static_cast<uint64_t>(a) << 10) / static_cast<int64_t>(b2));
        continue;
      }
      // r = trunc(a*2^10 / b2) with b2 = b >> 16; so
      // |r - a*2^26/b| < 1 + |a| * 2^10 * db / (|b2| |b|), multiplied out by |b2| |b|:
      const I128 lhs = iabs(R * b2 * B - scaled * b2);
      const I128 rhs = iabs(b2) * iabs(B) + iabs(A) * 1024 * db;
      ASSERT_LE(lhs, rhs) << a << " / " << b;
      ++checked[2];
    }
  }
  for (int c = 0; c < 3; ++c) EXPECT_GT(checked[c], 10000) << "branch " << c;
}

// ---- Conversions and boxes ----

TEST(Fixed26, Conversions) {
  // Floats just under 2^37 are 2^13 apart, so this one scales to 2^63 - 2^39 and still fits.
  const float below = std::nextafter(137438953472.0f, 0.0f);  // largest float under 2^37
  struct {
    float f;
    Fixed26 want;
  } fromFloat[] = {
      {0.1f, 6710886},
      {-0.1f, -6710886},
      {1.5f, fx(1.5)},
      {0.0f, 0},
      {below, static_cast<Fixed26>(static_cast<double>(below) * 67108864.0)},
      {-below, -static_cast<Fixed26>(static_cast<double>(below) * 67108864.0)},
      // Out of range: saturated.
      {137438953472.0f, FIXED26_MAX},
      {-137438953472.0f, FIXED26_MIN},
      {1e30f, FIXED26_MAX},
      {-1e30f, FIXED26_MIN},
      {INFINITY, FIXED26_MAX},
      {-INFINITY, FIXED26_MIN},
      {NAN, FIXED26_MIN},
      {-NAN, FIXED26_MIN},
  };
  for (const auto& c : fromFloat) EXPECT_EQ(fixedFromFloat(c.f), c.want) << c.f;

  EXPECT_EQ(fixedToFloat(fx(1)), 1.0f);
  EXPECT_EQ(fixedToFloat(fx(-2.25)), -2.25f);
  // 0.1f lies at 6710886.5 units and converts to 6710886, so the way back gives a slightly smaller
  // float.
  EXPECT_EQ(fixedToFloat(6710886), 0.099999994f);
  // 2^63 - 1 has no float of its own and rounds up to 2^37, which fixedFromFloat saturates back to
  // FIXED26_MAX.
  EXPECT_EQ(fixedToFloat(FIXED26_MAX), 137438953472.0f);
  EXPECT_EQ(fixedFromInt(-3), fx(-3));
  EXPECT_EQ(fixedFromInt(INT32_MIN), fx(-2147483648.0));
  EXPECT_EQ(fixedFromInt(INT32_MAX), fx(2147483647.0));

  struct {
    Fixed26 v;
    int64_t want;
  } rounds[] = {{fx(2.5), 3}, {fx(-2.5), -2}, {fx(-0.5), 0}, {fx(0.5) - 1, 0}, {fx(-7.75), -8}, {fx(1000.49), 1000}};
  // Halves go up, toward plus infinity: 2.5 gives 3 but -2.5 gives -2.
  for (const auto& c : rounds) EXPECT_EQ(fixedRound(c.v), c.want) << c.v;
  (void)fixedRound(FIXED26_MAX);  // wraps, no overflow trap
}

TEST(Fixed26, EmptyBoxAndInclude) {
  FixedRect r;
  rectSetEmpty(r);
  // The low corner holds 2147483647.0 and the high corner -2147483648.0, so the first point
  // included replaces all four values.
  EXPECT_EQ(rv(r), (std::vector<Fixed26>{0x1FFFFFFFC000000, 0x1FFFFFFFC000000, static_cast<Fixed26>(0xFE00000000000000ULL),
                                         static_cast<Fixed26>(0xFE00000000000000ULL)}));
  rectInclude(r, fx(3), fx(-4));
  EXPECT_EQ(rv(r), (std::vector<Fixed26>{fx(3), fx(-4), fx(3), fx(-4)}));
  rectInclude(r, fx(1), fx(5));
  // This point lies inside the box and must leave it unchanged.
  rectInclude(r, fx(2), fx(0));
  EXPECT_EQ(rv(r), (std::vector<Fixed26>{fx(1), fx(-4), fx(3), fx(5)}));
}

}  // namespace
