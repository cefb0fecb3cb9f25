/*
 * Exercises the number-to-text and text-to-number conversions, along with case-insensitive
 * comparison and in-place character replacement. One table of floats and expected strings runs
 * under the C locale and again under a decimal-comma locale, so both must give the same bytes. A
 * seeded random run against snprintf covers magnitudes between the table's entries. The locale
 * test changes process-wide state and has to put it back before it ends.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

using namespace vex;

namespace {

struct RealCase {
  float value;
  const char* text;
};

// Band edges: an exact bound falls into the next band; the float nearest 0.01
// lies below it, the one nearest 0.1 above it.
const RealCase kRealCases[] = {
    {0.0f, "0.000000"},        {-0.0f, "-0.000000"},     {0.001f, "0.001000"},
    {0.01f, "0.010000"},       {-0.01f, "-0.010000"},    {0.0100001f, "0.01000"},
    {0.05f, "0.05000"},        {-0.05f, "-0.05000"},     {0.1f, "0.1000"},
    {-0.1f, "-0.1000"},        {0.5f, "0.5000"},         {-0.25f, "-0.2500"},
    {0.99999f, "1.0000"},      {1.0f, "1.000"},          {-1.0f, "-1.000"},
    {9.5f, "9.500"},           {-9.9996f, "-10.000"},    {10.0f, "10.00"},
    {-10.0f, "-10.00"},        {612.0f, "612.00"},       {123456.78f, "123456.78"},
    {-0.125f, "-0.1250"},      {2.5e-7f, "0.000000"},    {16777216.0f, "16777216.00"},
    {3.4028235e38f, "340282346638528859811704183484516925440.00"},
};

void expectBands(const char* where) {
  for (const RealCase& c : kRealCases) {
    char buf[64];
    // The filler makes a missing terminator visible: without a NUL the comparison would run on
    // into the x's. The longest expected text, 42 characters, fits with room to spare.
    memset(buf, 'x', sizeof buf);
    const int n = formatReal(buf, c.value);
    EXPECT_STREQ(buf, c.text) << where << " value " << c.value;
    EXPECT_EQ(n, static_cast<int>(strlen(c.text))) << where;
  }
}

TEST(FormatReal, BandStrings) { expectBands("C locale"); }

// Oracle: printf in the C locale with the band's precision, over many floats
// of every magnitude.
TEST(FormatReal, MatchesPrintfInCLocale) {
  // The fixed seed repeats the same floats from run to run, so a mismatch can be reproduced.
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> mant(-1.0f, 1.0f);
  std::uniform_int_distribution<int> ex(-12, 30);
  for (int i = 0; i < 20000; ++i) {
    const float v = std::ldexp(mant(rng), ex(rng));
    const double d = v;
    // The first two bounds need the double: 0.01f widens to about 0.0099999998 and gets 6
    // decimals, where a float comparison with 0.01f would put it in the next band. 1 and 10 are
    // exact as floats, so v serves there.
    const int prec = (d > -0.01 && d < 0.01)   ? 6
                     : (d > -0.1 && d < 0.1)   ? 5
                     : (v > -1.0f && v < 1.0f) ? 4
                     : (v > -10.0f && v < 10.0f) ? 3
                                                 : 2;
    char want[80], got[64];
    snprintf(want, sizeof want, "%.*f", prec, d);
    formatReal(got, v);
    ASSERT_STREQ(got, want) << v;
  }
}

TEST(FormatReal, DecimalCommaLocaleStillPrintsPoint) {
  // Copied into a string because a later setlocale call may overwrite the buffer it returned.
  const std::string old = setlocale(LC_NUMERIC, nullptr);
  if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "de_DE.utf8"))
    GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  char probe[32];
  snprintf(probe, sizeof probe, "%.1f", 1.5);
  const bool comma = strcmp(probe, "1,5") == 0;
  if (comma) expectBands("de_DE");
  // Restored before the skip below, which returns from the test. expectBands uses only EXPECT
  // checks, so a mismatch there still reaches this line.
  setlocale(LC_NUMERIC, old.c_str());
  if (!comma) GTEST_SKIP() << "locale did not switch to a decimal comma";
}

TEST(NumberText, Decimal) {
  struct {
    int32_t v;
    const char* s;
  } ints[] = {{0, "0"}, {7, "7"}, {-1, "-1"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (auto& c : ints) {
    // Exactly enough for "-2147483648": 11 characters and the NUL.
    char buf[12];
    EXPECT_EQ(intToDecimal(buf, c.v), static_cast<int>(strlen(c.s)));
    EXPECT_STREQ(buf, c.s);
  }
  struct {
    uint32_t v;
    const char* s;
  } uints[] = {{0, "0"}, {10, "10"}, {4294967295u, "4294967295"}};
  for (auto& c : uints) {
    char buf[11];
    EXPECT_EQ(uintToDecimal(buf, c.v), static_cast<int>(strlen(c.s)));
    EXPECT_STREQ(buf, c.s);
  }
}

TEST(NumberText, Parse) {
  struct {
    const char* s;
    uint32_t v;
  } hex[] = {{"", 0}, {"1f", 0x1F}, {"DEADbeefX", 0xDEADBEEF}, {"123456789", 0x23456789}, {"g1", 0}, {nullptr, 0}};
  for (auto& c : hex) EXPECT_EQ(parseHex(c.s), c.v) << (c.s ? c.s : "null");
  // Parsing stops at the first character that does not fit, and too large a value wraps to 32
  // bits: 4294967297 is 2^32 + 1 and gives 1. Leading white space is not skipped, so " 1" gives 0.
  struct {
    const char* s;
    int32_t v;
  } dec[] = {{"", 0},   {"-", 0},       {"+12", 12},   {"-12x3", -12}, {"007", 7},
             {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
             {"4294967297", 1},         {"--1", 0},    {" 1", 0},      {nullptr, 0}};
  for (auto& c : dec) EXPECT_EQ(parseDecimal(c.s), c.v) << (c.s ? c.s : "null");
}

TEST(NumberText, CompareNoCase) {
  EXPECT_LT(compareNoCase("abc", "ABD"), 0);
  EXPECT_GT(compareNoCase("a", ""), 0);
  EXPECT_LT(compareNoCase("", "a"), 0);
  EXPECT_EQ(compareNoCase("Hello", "hELLO"), 0);
  // Pins the value, not just the sign: the difference of the upper-case bytes, 65 - 66 = -1.
  // Unfolded, 'a' - 'B' would be 31.
  EXPECT_EQ(compareNoCase("a", "B"), 'A' - 'B');
  // Bytes above 0x7F count as negative signed values.
  EXPECT_LT(compareNoCase("\xE9", "A"), 0);
  // '_' (0x5F) sorts after folded letters, below lower-case ones only unfolded.
  EXPECT_GT(compareNoCase("_", "z"), 0);
}

TEST(NumberText, ReplaceChar) {
  char s[] = "1,5 2,25";
  replaceChar(s, ',', '.');
  EXPECT_STREQ(s, "1.5 2.25");
  replaceChar(nullptr, 'a', 'b');
}

}  // namespace
