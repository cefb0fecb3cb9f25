// Functions of types 0, 2 and 3 and the identity: the factory's cases,
// hostile sizes and structures, and agreement with a double-precision
// implementation of the PDF function definitions.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "color/functions/function_types.h"
#include "color_test_support.h"

using namespace vex;

namespace {

// A Fixed26 has 26 fraction bits, so one is 2^26. Going back from double rounds to the nearest
// step: 0.25 becomes 16777216 exactly, and other values are off by at most half a step.
double toDouble(Fixed26 v) { return static_cast<double>(v) / (1 << 26); }
Fixed26 toFixed(double d) { return static_cast<Fixed26>(std::llround(d * (1 << 26))); }

// The parsed value is a temporary that is destroyed as soon as the factory returns, so the
// function is evaluated later without it. The caller owns the result, which is null when the
// factory refuses.
std::unique_ptr<PdfFunction> make(const std::string& text, PdfDocument* doc = nullptr) {
  return std::unique_ptr<PdfFunction>(createFunction(parseValue(text).get(), doc));
}

// Outputs for inputs given as doubles.
std::vector<double> run(const PdfFunction& f, std::vector<double> in, int outputs) {
  // evaluate takes no lengths, so both arrays have the full size whatever the function's counts
  // are. Inputs that are not given stay 0, and the caller may pass at most kMaxFunctionValues of
  // them.
  Fixed26 x[kMaxFunctionValues] = {}, y[kMaxFunctionValues] = {};
  for (size_t i = 0; i < in.size(); ++i) x[i] = toFixed(in[i]);
  f.evaluate(x, y);
  std::vector<double> out;
  for (int j = 0; j < outputs; ++j) out.push_back(toDouble(y[j]));
  return out;
}

// Packs samples into a bit string, highest bit first, and returns raw bytes rather than hex
// digits. Each sample must fit in the given number of bits, or it would spill into the one before
// it. Two 4-bit samples 5 and 10 give the single byte 0x5A.
std::string hex(const std::vector<uint32_t>& samples, int bits) {
  std::string bytes;
  uint64_t acc = 0;
  int have = 0;
  for (uint32_t s : samples) {
    acc = acc << bits | s;
    have += bits;
    while (have >= 8) {
      // Bits already written are not cleared from the accumulator; the cast to a byte drops them.
      bytes += static_cast<char>(acc >> (have - 8));
      have -= 8;
    }
  }
  // A last partial byte is filled with zero bits on the right: a lone 4-bit sample 5 becomes 0x50.
  if (have > 0) bytes += static_cast<char>(acc << (8 - have));
  return bytes;
}

TEST(Functions, FactoryCases) {
  auto id = make("/Identity");
  ASSERT_NE(id, nullptr);
  // The identity has no fixed number of inputs, so it reports 0 for both counts although evaluate
  // copies all sixteen values. Callers cannot take the output count from it.
  EXPECT_EQ(id->inputCount, 0);
  EXPECT_EQ(id->outputCount, 0);
  Fixed26 in[16], out[16];
  for (int i = 0; i < 16; ++i) in[i] = i * 12345 - 99999;
  id->evaluate(in, out);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], in[i]);
  // Each entry breaks one condition of the factory: the wrong kind of object, an unknown or absent
  // type, a missing or malformed Domain, two inputs for a one-input type, or a dictionary where a
  // stream is needed.
  const char* none[] = {
      "/Foo",
      "[<< /FunctionType 2 /Domain [0 1] /N 1 >>]",
      "<< /FunctionType 1 /Domain [0 1] >>",
      "<< /FunctionType -2 /Domain [0 1] >>",
      "<< /FunctionType 7 /Domain [0 1] >>",
      "<< /Domain [0 1] /N 1 >>",
      "<< /FunctionType 2 /N 1 >>",
      "<< /FunctionType 2 /Domain 5 /N 1 >>",
      "<< /FunctionType 2 /Domain [0 1 0 1] /N 1 >>",
      "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>",  // not a stream
      "<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>",
      "12",
  };
  for (const char* text : none) EXPECT_EQ(make(text), nullptr) << text;
  EXPECT_EQ(createFunction(nullptr, nullptr), nullptr);
  // A real FunctionType is rounded.
  EXPECT_NE(make("<< /FunctionType 2.2 /Domain [0 1] /N 1 >>"), nullptr);
}

TEST(Functions, DomainAndRangeSizes) {
  // The names count different things: d33 has 33 pairs, so 66 numbers, whereas d34 and r33 have 34
  // and 33 single numbers.
  std::string d33 = "[", d34 = "[";
  for (int i = 0; i < 33; ++i) d33 += " 0 1";
  d33 += "]";
  for (int i = 0; i < 34; ++i) d34 += " 0";
  d34 += "]";
  std::string r33 = "[";
  for (int i = 0; i < 33; ++i) r33 += " -1";
  r33 += "]";
  // An empty program is enough, because only the array lengths matter for these three.
  TestDoc t({{1, streamBody("/FunctionType 4 /Domain [0 1] /Range " + r33, "{ }")},
             {2, streamBody("/FunctionType 4 /Domain [0 1] /Range " + d34, "{ }")},
             {3, streamBody("/FunctionType 4 /Domain " + d34 + " /Range [0 1]", "{ }")}});
  auto f = make("1 0 R", t.doc());
  ASSERT_NE(f, nullptr);
  // 33 numbers are the most an array may have. They make 16 whole pairs, so there are 16 outputs
  // and the odd number at the end is ignored.
  EXPECT_EQ(f->outputCount, 16);
  // With 34 numbers the function is refused, not shortened; the next case shows the same limit for
  // Domain.
  EXPECT_EQ(make("2 0 R", t.doc()), nullptr);
  EXPECT_EQ(make("3 0 R", t.doc()), nullptr);
  // 66 numbers: more than 33, refused.
  EXPECT_EQ(make("<< /FunctionType 2 /Domain " + d33 + " /N 1 >>"), nullptr);
}

TEST(Functions, Exponential) {
  auto noRange = make("<< /FunctionType 2 /Domain [0 1] /C0 [-1 0.5] /C1 [3 0.5] /N 2 >>");
  ASSERT_NE(noRange, nullptr);
  EXPECT_EQ(noRange->outputCount, 2);
  auto v = run(*noRange, {0.5}, 2);
  EXPECT_NEAR(v[0], 0.0, 1e-7);  // -1 + 0.25 * 4, clamped to [0, 1]
  // -1 + 0.81 * 4 = 2.24, which is cut to 1. Without a Range, outputs are held to [0, 1].
  EXPECT_NEAR(run(*noRange, {0.9}, 1)[0], 1.0, 1e-7);
  auto zero = make("<< /FunctionType 2 /Domain [0 1] /C0 [0.2] /C1 [0.7] /N 0 >>");
  // Any x to the power 0 is 1, even for x = 0, so the result is C1 throughout.
  for (double x : {0.0, 0.3, 1.0}) EXPECT_NEAR(run(*zero, {x}, 1)[0], 0.7, 1e-7);
  auto c0only = make("<< /FunctionType 2 /Domain [0 1] /C0 [0.1 0.2 0.3] /N 1 >>");
  // C1 is absent and its default holds one value, so there is one output although C0 lists three.
  EXPECT_EQ(c0only->outputCount, 1);
  // More than 16 C0 values keep 16 outputs.
  std::string c0 = "[";
  for (int i = 0; i < 20; ++i) c0 += " 0";
  auto many = make("<< /FunctionType 2 /Domain [0 1] /C0 " + c0 + "] /C1 " + c0 + "] /N 1 >>");
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(many->outputCount, 16);
  // Outputs the Range does not cover are not clamped.
  auto partial = make("<< /FunctionType 2 /Domain [0 1] /Range [0 1] /C0 [0 0] /C1 [5 5] /N 1 >>");
  auto p = run(*partial, {1}, 2);
  EXPECT_NEAR(p[0], 1.0, 1e-7);
  // Once a Range is present, the [0, 1] limit for functions without one no longer applies, so the
  // second output keeps its 5.
  EXPECT_NEAR(p[1], 5.0, 1e-7);
  // A power that is no number counts as 0; an infinite one is bounded and
  // the output clamped.
  auto nan = make("<< /FunctionType 2 /Domain [-1 1] /Range [-2 2] /C0 [0.5] /C1 [1] /N 0.5 >>");
  // The square root of -0.5 is not a number. Counted as 0, it leaves just C0.
  EXPECT_NEAR(run(*nan, {-0.5}, 1)[0], 0.5, 1e-7);
  auto inf = make("<< /FunctionType 2 /Domain [0 1] /Range [-2 2] /N -3 >>");
  // 0 to the power -3 is infinite; with the default C0 of 0 and C1 of 1 the result ends at the top
  // of the Range.
  EXPECT_NEAR(run(*inf, {0}, 1)[0], 2.0, 1e-7);
}

TEST(Functions, SampledEdges) {
  // Size is left out so that each object can add its own. Objects needing another sample width or
  // no Range spell out their dictionary. Sample strings get an explicit length, since a zero byte
  // would otherwise end them.
  const std::string dict = "/FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 8";
  TestDoc t({
      {1, streamBody(dict + " /Size [3]", std::string("\x00\x80\xFF", 3))},
      {2, streamBody(dict + " /Size [3] /Decode [0 1]", std::string("\x00\x80\xFF", 3))},
      {3, streamBody(dict + " /Size [2 2]", "ab")},                    // Size count differs
      {4, streamBody("/FunctionType 0 /Domain [0 1] /Size [2] /BitsPerSample 8", "ab")},  // no Range
      {5, streamBody(dict + " /Size [0]", "ab")},
      {6, streamBody(dict + " /Size [-4]", "ab")},
      {7, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 0 /Length 2 >>\nstream\nab\nendstream"},
      {8, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 33 /Length 2 >>\nstream\nab\nendstream"},
      {9, streamBody("/FunctionType 0 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1] /BitsPerSample 8 "
                     "/Size [65536 65536 65536]",
                     "ab")},
      {10, streamBody(dict + " /Size [4]", std::string("\xFF", 1))},  // short data
      {11, streamBody("/FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 32 /Size [2]",
                      std::string("\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 8))},
      {12, streamBody("/FunctionType 0 /Domain [0.5 0.5] /Range [0 1] /BitsPerSample 8 /Size [3]",
                      std::string("\x10\x80\xFF", 3))},
      {13, streamBody("/FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 4 /Size [3] /Encode [2 0]",
                      std::string("\x0F\x50", 2))},
  });
  auto f = make("1 0 R", t.doc());
  ASSERT_NE(f, nullptr);
  // At the top of the grid the last sample is copied exactly.
  Fixed26 in[16] = {FIXED26_ONE}, out[16] = {};
  f->evaluate(in, out);
  EXPECT_EQ(out[0], FIXED26_ONE);
  // Halfway between two samples both weigh 128.
  EXPECT_NEAR(run(*f, {0.25}, 1)[0], (0 + 128 / 255.0) / 2, 1e-5);
  auto same = make("2 0 R", t.doc());
  // Decode defaults to the Range, so stating it changes nothing and the results must be equal to
  // the last bit.
  for (double x : {0.0, 0.1, 0.37, 0.5, 0.8, 1.0}) EXPECT_EQ(run(*f, {x}, 1), run(*same, {x}, 1)) << x;
  // Object 9 asks for 65536^3 * 4 = 2^50 samples, a product that would wrap to 0 in 32 bits and so
  // pass a simple size check. The others have a bad Size, a bad sample width or no Range.
  for (int n : {3, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(make(std::to_string(n) + " 0 R", t.doc()), nullptr) << n;
  auto shortData = make("10 0 R", t.doc());
  ASSERT_NE(shortData, nullptr);
  EXPECT_NEAR(run(*shortData, {0}, 1)[0], 1.0, 1e-7);
  EXPECT_NEAR(run(*shortData, {1}, 1)[0], 0.0, 1e-7);  // samples the data lacks are 0
  auto wide = make("11 0 R", t.doc());
  in[0] = FIXED26_ONE;
  wide->evaluate(in, out);
  // The largest 32-bit sample has to map to exactly one, with no overflow in the scaling.
  EXPECT_EQ(out[0], FIXED26_ONE);
  // A Domain of one point maps every input to the Encode start.
  auto point = make("12 0 R", t.doc());
  ASSERT_NE(point, nullptr);
  // The Domain has width 0, so the usual scale would divide by zero. The first byte, 0x10, is the
  // answer for every input.
  for (double x : {-5.0, 0.5, 7.0}) EXPECT_NEAR(run(*point, {x}, 1)[0], 16 / 255.0, 1e-7);
  // 4-bit samples read as a bit string; Encode reverses the table.
  auto nibbles = make("13 0 R", t.doc());
  ASSERT_NE(nibbles, nullptr);
  // The bytes 0F 50 hold the samples 0, 15 and 5. Encode [2 0] sends input 0 to the last of them,
  // 5, and input 1 to the first, 0.
  EXPECT_NEAR(run(*nibbles, {0}, 1)[0], 5 / 15.0, 1e-6);
  EXPECT_NEAR(run(*nibbles, {1}, 1)[0], 0.0, 1e-6);
}

TEST(Functions, Stitching) {
  TestDoc t({
      {1, "<< /FunctionType 3 /Domain [0 1] /Functions [2 0 R 3 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>"},
      {2, "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.25] /N 1 >>"},
      {3, "<< /FunctionType 2 /Domain [0 1] /C0 [0.75] /C1 [1] /N 1 >>"},
      {4, "<< /FunctionType 3 /Domain [0 1] /Functions [2 0 R 5 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>"},
      {5, "<< /FunctionType 1 >>"},
      {6, "<< /FunctionType 3 /Domain [0 1] /Functions [6 0 R] /Bounds [] /Encode [0 1] >>"},
      {7, "<< /FunctionType 3 /Domain [0 1] /Functions [] /Bounds [] /Encode [] >>"},
      {8, "<< /FunctionType 3 /Domain [0 1] /Functions [2 0 R 3 0 R] /Bounds [0.5 0.7] /Encode [0 1 0 1] >>"},
      {9, "<< /FunctionType 3 /Domain [0 1] /Functions [2 0 R 3 0 R] /Bounds [0.5] /Encode [0 1 0] >>"},
      {10, "<< /FunctionType 3 /Domain [0 1] /Functions [2 0 R 2 0 R] /Bounds [0 ] /Encode [0 1 0 1] >>"},
  });
  auto f = make("1 0 R", t.doc());
  ASSERT_NE(f, nullptr);
  // On the bound (0.5 as the file's number reads) the lower part answers.
  const Fixed26 bound = parseValue("0.5")->real;
  Fixed26 in[16] = {bound}, out[16] = {};
  f->evaluate(in, out);
  EXPECT_NEAR(toDouble(out[0]), 0.25, 1e-6);
  // One step above the bound the second function takes over at the start of its Encode range and
  // returns its C0.
  in[0] = bound + 1;
  f->evaluate(in, out);
  EXPECT_NEAR(toDouble(out[0]), 0.75, 1e-6);
  // 0.25 is halfway through the first part, so the child gets 0.5 and returns half of 0.25. The
  // 2.0 on the next line is first clamped to the end of the Domain.
  EXPECT_NEAR(run(*f, {0.25}, 1)[0], 0.125, 1e-6);
  EXPECT_NEAR(run(*f, {2.0}, 1)[0], 1.0, 1e-6);
  // A child that cannot be built, a function that names itself, an empty list, one bound too many
  // and an Encode one number short each make the whole function fail.
  for (int n : {4, 6, 7, 8, 9}) EXPECT_EQ(make(std::to_string(n) + " 0 R", t.doc()), nullptr) << n;
  // Equal bounds give a part of scale 0.
  auto flat = make("10 0 R", t.doc());
  ASSERT_NE(flat, nullptr);
  // The first part runs from 0 to 0, and input 0 lies on its bound, so that part answers with its
  // Encode start, 0.
  EXPECT_NEAR(run(*flat, {0}, 1)[0], 0.0, 1e-6);
}

TEST(Functions, HostileStitchingTreesEndQuickly) {
  // Every level names the next one 64 times: without a budget this tree
  // would hold 64^8 functions.
  std::map<int, std::string> objects;
  // No object here refers back to an earlier one, so a check for cycles alone would not stop the
  // expansion.
  for (int level = 1; level <= 9; ++level) {
    std::string refs, bounds, encode;
    for (int i = 0; i < 64; ++i) {
      refs += " " + std::to_string(level + 1) + " 0 R";
      // 64 parts need 63 bounds, so the first pass adds none.
      if (i > 0) bounds += " " + std::to_string(i / 64.0);
      encode += " 0 1";
    }
    objects[level] = "<< /FunctionType 3 /Domain [0 1] /Functions [" + refs + "] /Bounds [" + bounds + "] /Encode [" +
                     encode + "] >>";
  }
  objects[10] = "<< /FunctionType 2 /Domain [0 1] /N 1 >>";
  TestDoc t(objects);
  const auto start = std::chrono::steady_clock::now();
  // Running out of budget refuses the whole tree; no shortened function is returned.
  EXPECT_EQ(make("1 0 R", t.doc()), nullptr);
  // One level of 64 is built.
  EXPECT_NE(make("9 0 R", t.doc()), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // Sample tables are bounded in all.
  std::string refs;
  // One table has 300000 * 4 = 1.2 million samples and is accepted alone. Forty references to it
  // make 48 million, which is refused, so repeated use of one object counts each time. The stream
  // holds a single byte: the declared size matters, not the data length.
  for (int i = 0; i < 40; ++i) refs += " 2 0 R";
  std::string bounds;
  for (int i = 1; i < 40; ++i) bounds += " " + std::to_string(i / 40.0);
  std::string encode;
  for (int i = 0; i < 40; ++i) encode += " 0 1";
  TestDoc big({{1, "<< /FunctionType 3 /Domain [0 1] /Functions [" + refs + "] /Bounds [" + bounds + "] /Encode [" +
                       encode + "] >>"},
               {2, streamBody("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /BitsPerSample 8 /Size [300000]",
                              "x")}});
  EXPECT_NE(make("2 0 R", big.doc()), nullptr);
  EXPECT_EQ(make("1 0 R", big.doc()), nullptr);
}

// ---- Double-precision definitions ----

struct SampledSpec {
  // m is the number of inputs and n the number of outputs. The n samples of one grid point lie
  // side by side, and the first input's index changes fastest. domain, range, encode and decode
  // hold pairs of lower and upper ends.
  int m, n, bits;
  std::vector<int> size;
  std::vector<double> domain, range, encode, decode;
  std::vector<uint32_t> samples;
};

// Blends the 2^m grid points around the input, each weighted by its closeness. Every Domain must
// have a width above 0, because it is a divisor.
std::vector<double> referenceSampled(const SampledSpec& s, const std::vector<double>& x) {
  const double top = std::pow(2.0, s.bits) - 1;
  std::vector<double> e(s.m);
  for (int i = 0; i < s.m; ++i) {
    const double xi = std::min(std::max(x[i], s.domain[2 * i]), s.domain[2 * i + 1]);
    const double t = s.encode[2 * i] + (xi - s.domain[2 * i]) * (s.encode[2 * i + 1] - s.encode[2 * i]) /
                                           (s.domain[2 * i + 1] - s.domain[2 * i]);
    e[i] = std::min(std::max(t, 0.0), s.size[i] - 1.0);
  }
  std::vector<double> out(s.n, 0.0);
  // Bit i of corner chooses the upper neighbour for input i. With two inputs, corner 1 takes the
  // upper one for the first and the lower for the second, with weight f0 * (1 - f1).
  for (int corner = 0; corner < (1 << s.m); ++corner) {
    double w = 1;
    int64_t index = 0, stride = s.n;
    for (int i = 0; i < s.m; ++i) {
      const int lo = static_cast<int>(std::floor(e[i]));
      // At the last grid point there is no upper neighbour. Its weight is 0 there, but the index
      // must still stay inside the table.
      const int hi = std::min(lo + 1, s.size[i] - 1);
      const double f = e[i] - lo;
      const bool up = corner >> i & 1;
      w *= up ? f : 1 - f;
      index += stride * (up ? hi : lo);
      // With two outputs and sizes 3 and 4 the strides are 2 and then 6.
      stride *= s.size[i];
    }
    for (int j = 0; j < s.n; ++j) out[j] += w * s.samples[index + j] / top;
  }
  for (int j = 0; j < s.n; ++j) {
    const double y = s.decode[2 * j] + out[j] * (s.decode[2 * j + 1] - s.decode[2 * j]);
    out[j] = std::min(std::max(y, s.range[2 * j]), s.range[2 * j + 1]);
  }
  return out;
}

std::string list(const std::vector<double>& v) {
  std::string s = "[";
  char buf[32];
  for (double x : v) {
    // Fixed notation is needed because PDF numbers have no exponent form.
    std::snprintf(buf, sizeof buf, " %.6f", x);
    s += buf;
  }
  return s + "]";
}

TEST(Functions, SampledAgainstDefinition) {
  // A fixed seed repeats the same cases on each run, so a failing trial can be reproduced.
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> unit(0, 1);
  double worstSmooth = 0, worstExcess = 0;
  for (int trial = 0; trial < 60; ++trial) {
    SampledSpec s;
    s.m = 1 + trial % 3;
    s.n = 1 + (trial / 3) % 3;
    s.bits = trial % 2 ? 16 : 8;
    // Every fourth trial uses random samples. Those trials have odd numbers, so their samples are
    // always 16 bits wide.
    const bool smooth = trial % 4 != 3;
    int total = s.n;
    for (int i = 0; i < s.m; ++i) {
      s.size.push_back(smooth ? 9 + static_cast<int>(rng() % 8) : 2 + static_cast<int>(rng() % 4));
      total *= s.size.back();
      const double lo = std::round(unit(rng) * 4 - 2);
      // The width is at least 1, so the reference never divides by zero, and whole ends are
      // written to text without loss.
      s.domain.insert(s.domain.end(), {lo, lo + 1 + std::round(unit(rng) * 3)});
      s.encode.insert(s.encode.end(), {0, s.size.back() - 1.0});
    }
    for (int j = 0; j < s.n; ++j) {
      // Decoded values stay within 0 to 1, well inside this Range, so clamping of outputs plays no
      // part in the comparison.
      s.range.insert(s.range.end(), {-1, 2});
      s.decode.insert(s.decode.end(), {0.1 * j, 1 - 0.2 * j});
    }
    const double top = std::pow(2.0, s.bits) - 1;
    // Smooth tables sample a gentle function; the others are random.
    std::vector<int> g(s.m, 0);
    for (int k = 0; k < total / s.n; ++k) {
      for (int j = 0; j < s.n; ++j) {
        double v = 0.5;
        // With three inputs the sum stays between 0.05 and 0.95, so scaling by top cannot leave
        // the sample range.
        for (int i = 0; i < s.m; ++i) v += 0.15 * std::sin((j + 1) * 1.3 * g[i] / s.size[i] + i);
        s.samples.push_back(static_cast<uint32_t>(std::lround((smooth ? v : unit(rng)) * top)));
      }
      // Counts like an odometer: an index that reaches its size returns to 0 and carries into the
      // next one, giving the order in which the reference reads the table.
      for (int i = 0; i < s.m && ++g[i] == s.size[i]; ++i) g[i] = 0;
    }
    std::vector<double> sizes(s.size.begin(), s.size.end());
    TestDoc t({{1, streamBody("/FunctionType 0 /Domain " + list(s.domain) + " /Range " + list(s.range) +
                                  " /Size " + list(sizes) + " /BitsPerSample " + std::to_string(s.bits) + " /Encode " +
                                  list(s.encode) + " /Decode " + list(s.decode),
                              hex(s.samples, s.bits))}});
    auto f = make("1 0 R", t.doc());
    ASSERT_NE(f, nullptr) << trial;
    for (int k = 0; k < 50; ++k) {
      std::vector<double> x;
      for (int i = 0; i < s.m; ++i) {
        // The factor runs from -0.1 to 1.1, so some inputs lie outside the Domain and exercise its
        // clamping.
        x.push_back(s.domain[2 * i] + (unit(rng) * 1.2 - 0.1) * (s.domain[2 * i + 1] - s.domain[2 * i]));
      }
      const auto got = run(*f, x, s.n);
      const auto want = referenceSampled(s, x);
      for (int j = 0; j < s.n; ++j) {
        const double d = std::abs(got[j] - want[j]);
        if (smooth) {
          worstSmooth = std::max(worstSmooth, d);
        } else {
          // 8-bit interpolation weights: a step of the samples is split in
          // 1/256 parts, one per input level.
          worstExcess = std::max(worstExcess, d - s.m * 1.0 / 256);
        }
      }
    }
  }
  EXPECT_LE(worstSmooth, 1e-3);
  EXPECT_LE(worstExcess, 1e-3);
  RecordProperty("worstSmooth", std::to_string(worstSmooth));
}

TEST(Functions, ExponentialAndStitchingAgainstDefinition) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> unit(0, 1);
  double worst = 0;
  for (int trial = 0; trial < 40; ++trial) {
    // The exponent is rounded to thousandths so that the three decimals written below carry the
    // same value the reference uses.
    const double n = trial % 5 == 0 ? 1 : std::round((0.2 + unit(rng) * 3) * 1000) / 1000;
    std::vector<double> c0, c1;
    const int outputs = 1 + trial % 4;
    for (int j = 0; j < outputs; ++j) {
      c0.push_back(std::round(unit(rng) * 1000) / 1000);
      c1.push_back(std::round(unit(rng) * 1000) / 1000);
    }
    const double split = std::round((0.2 + 0.6 * unit(rng)) * 1000) / 1000;
    char nText[32];
    std::snprintf(nText, sizeof nText, "%.3f", n);
    const std::string exp = "<< /FunctionType 2 /Domain [0 1] /C0 " + list(c0) + " /C1 " + list(c1) + " /N " + nText + " >>";
    auto e = make(exp);
    // Both parts use the same function, the first with its input reversed. At the split both give
    // it 0, so the result is continuous there and a tiny rounding of the bound cannot cause a
    // jump.
    auto st = make("<< /FunctionType 3 /Domain [0 2] /Functions [" + exp + " " + exp + "] /Bounds [" +
                   std::to_string(split) + "] /Encode [1 0 0 1] >>");
    ASSERT_NE(e, nullptr);
    ASSERT_NE(st, nullptr);
    auto expRef = [&](double x, int j) {
      x = std::min(std::max(x, 0.0), 1.0);
      // The dictionary has no Range, so the reference applies the [0, 1] limit as well.
      return std::min(std::max(c0[j] + std::pow(x, n) * (c1[j] - c0[j]), 0.0), 1.0);
    };
    for (int k = 0; k < 100; ++k) {
      const double x = unit(rng) * 1.2 - 0.1;
      const auto got = run(*e, {x}, outputs);
      for (int j = 0; j < outputs; ++j) worst = std::max(worst, std::abs(got[j] - expRef(x, j)));
      const double xs = unit(rng) * 2.2 - 0.1, cl = std::min(std::max(xs, 0.0), 2.0);
      // With a split of 0.5, an input of 0.25 gives 1 - 0.5 = 0.5, and 1.25 gives 0.75 / 1.5 =
      // 0.5.
      const double inner = cl <= split ? 1 - cl / split : (cl - split) / (2 - split);
      const auto sg = run(*st, {xs}, outputs);
      for (int j = 0; j < outputs; ++j) worst = std::max(worst, std::abs(sg[j] - expRef(inner, j)));
    }
  }
  EXPECT_LE(worst, 1e-3);
  RecordProperty("worst", std::to_string(worst));
}

}  // namespace
