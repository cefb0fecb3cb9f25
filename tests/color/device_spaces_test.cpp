// The device spaces: single colours, the CMYK formula's worked examples, and
// the row operations (whole pixels only, half and quarter steps).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "color/spaces/device_spaces.h"

using namespace vex;

namespace {

// Feeds fixed colours and rows to the gray, RGB and formula CMYK spaces and compares the results
// with worked values. Single colours go in as a list of components and come back as a Bgra, which
// can be compared and printed. Rows are converted into buffers filled beforehand with a marker, so
// a write past the last whole pixel shows. The last test relies on no CMYK table being loaded.
ColorValue colour(std::initializer_list<int32_t> c) {
  ColorValue v;
  int i = 0;
  for (int32_t x : c) v.c[i++] = x;
  return v;
}

struct Bgra {
  int b, g, r, a;
  bool operator==(const Bgra&) const = default;
};

Bgra bgraOf(const ColorSpace& s, const ColorValue& v) {
  uint8_t out[4] = {1, 2, 3, 4};
  s.toBgra(v, out);
  return {out[0], out[1], out[2], out[3]};
}

// googletest finds this through the argument's namespace; without it a mismatch would print as raw
// bytes.
void PrintTo(const Bgra& p, std::ostream* os) { *os << "(" << p.b << "," << p.g << "," << p.r << "," << p.a << ")"; }

// Inputs run C, M, Y, K and results B, G, R, A. No ink gives 254 rather than 255, and full K alone
// stays at 31, 31, 34; all four inks at 255 bring every colour channel to 0.
TEST(DeviceSpaces, CmykFormulaExamples) {
  const DeviceCmykSpace cmyk;
  struct Case {
    ColorValue in;
    Bgra want;
  } cases[] = {
      {colour({0, 0, 0, 0}), {254, 254, 254, 255}},     {colour({0, 0, 0, 255}), {31, 31, 34, 255}},
      {colour({255, 0, 0, 0}), {237, 171, 0, 255}},     {colour({0, 255, 0, 0}), {138, 0, 234, 255}},
      {colour({0, 0, 255, 0}), {0, 241, 254, 255}},     {colour({255, 255, 255, 255}), {0, 0, 0, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(bgraOf(cmyk, c.in), c.want);
}

TEST(DeviceSpaces, GrayAndCmykRules) {
  const DeviceGraySpace gray;
  const DeviceRgbSpace rgb;
  const DeviceCmykSpace cmyk;
  ColorValue out;
  // Gray goes into K alone: 255 - 200 = 55.
  gray.toCmyk(colour({200}), &out);
  EXPECT_EQ(out.c[3], 55);
  EXPECT_EQ(out.c[0] | out.c[1] | out.c[2], 0);
  EXPECT_EQ(bgraOf(gray, colour({0x1C8})), (Bgra{0xC8, 0xC8, 0xC8, 255}));  // the low byte
  // The part common to all three inks moves to K: red has none and keeps 0, 255, 255, while black
  // becomes K alone.
  rgb.toCmyk(colour({255, 0, 0}), &out);
  EXPECT_EQ((std::vector<int>{out.c[0], out.c[1], out.c[2], out.c[3]}), (std::vector<int>{0, 255, 255, 0}));
  rgb.toCmyk(colour({0, 0, 0}), &out);
  EXPECT_EQ((std::vector<int>{out.c[0], out.c[1], out.c[2], out.c[3]}), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(rgb.toGray(colour({255, 255, 255})), 255);
  // The weights add up to 1024, so white stays exactly 255 after the shift; here 18590 >> 10 is
  // 18.
  EXPECT_EQ(rgb.toGray(colour({10, 20, 30})), (306 * 10 + 601 * 20 + 117 * 30) >> 10);
  EXPECT_EQ(bgraOf(rgb, colour({1, 2, 3})), (Bgra{3, 2, 1, 255}));
  EXPECT_EQ(cmyk.toGray(colour({0, 0, 0, 0})), 255);
  EXPECT_EQ(cmyk.toGray(colour({255, 255, 255, 0})), 0);
  EXPECT_EQ(cmyk.toGray(colour({0, 0, 0, 100})), 155);
  // A CMYK colour passes through with all 16 components, not just the four inks.
  ColorValue in = colour({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  cmyk.toCmyk(in, &out);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out.c[i], i + 1);
  EXPECT_TRUE(cmyk.isDeviceCmyk() && cmyk.isCmykFamily());
  EXPECT_TRUE(gray.isGrayFamily() && !gray.isDeviceCmyk());
}

TEST(DeviceSpaces, RowsConvertWholePixelsOnly) {
  const DeviceGraySpace gray;
  const DeviceRgbSpace rgb;
  const DeviceCmykSpace cmyk;
  // 5 RGB pixels and one partial one; the partial pixel is never read.
  std::vector<uint8_t> in = {10, 20, 30, 1, 2, 3, 4, 5, 6, 7, 8, 9, 40, 50, 60, 99, 98};
  const int32_t len = static_cast<int32_t>(in.size());
  struct Case {
    int step;
    std::vector<uint32_t> want;
  } cases[] = {
      {1, {0xFF0A141E, 0xFF010203, 0xFF040506, 0xFF070809, 0xFF28323C}},
      {2, {0xFF0A141E, 0xFF040506, 0xFF28323C}},
      {4, {0xFF0A141E, 0xFF28323C}},
  };
  for (const Case& c : cases) {
    // 17 bytes hold 5 whole pixels. Each step starts at pixel 0, so the count rounds up: step 2
    // takes pixels 0, 2 and 4, step 4 takes pixels 0 and 4.
    ASSERT_EQ(rowPixelCount(len, 3, c.step), static_cast<int32_t>(c.want.size()));
    std::vector<uint32_t> out(c.want.size() + 1, 0xDEADBEEF);
    rgb.convertRow(out.data(), in.data(), len, c.step);
    EXPECT_EQ(out.back(), 0xDEADBEEF) << "wrote past the last whole pixel";
    out.pop_back();
    EXPECT_EQ(out, c.want);
  }
  std::vector<uint32_t> out(8, 0xDEADBEEF);
  // Zero, a negative length and 2 bytes, less than one pixel, leave the output untouched.
  rgb.rowToBgra(out.data(), in.data(), 0);
  rgb.rowToBgra(out.data(), in.data(), -3);
  rgb.rowToBgra(out.data(), in.data(), 2);
  EXPECT_EQ(out[0], 0xDEADBEEF);
  // Gray-and-alpha rows.
  std::vector<uint8_t> ga(16, 0xEE);
  // 7 bytes are two whole pixels and make 4 bytes of output, so byte 4 keeps its filler.
  rgb.rowToGrayAlpha(ga.data(), in.data(), 7);
  EXPECT_EQ(ga[0], grayFromRgb(10, 20, 30));
  EXPECT_EQ(ga[1], 255);
  EXPECT_EQ(ga[4], 0xEE);
  gray.rowToGrayAlpha(ga.data(), in.data(), 3);
  EXPECT_EQ((std::vector<uint8_t>(ga.begin(), ga.begin() + 7)), (std::vector<uint8_t>{10, 255, 20, 255, 30, 255, 0xEE}));
  // CMYK rows: 4 bytes per pixel, half steps 8 bytes.
  std::vector<uint8_t> cm = {0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 9};
  out.assign(4, 0xDEADBEEF);
  // 13 bytes are three whole pixels; the half step takes the white and the magenta one and skips
  // the cyan between them.
  cmyk.rowToBgraHalf(out.data(), cm.data(), static_cast<int32_t>(cm.size()));
  EXPECT_EQ(out[0], 0xFFFEFEFEu);
  EXPECT_EQ(out[1], 0xFFEA008Au);
  EXPECT_EQ(out[2], 0xDEADBEEF);
  // Of five gray pixels the quarter step takes 0 and 4, with the values 10 and 2.
  gray.rowToBgraQuarter(out.data(), in.data(), 5);
  EXPECT_EQ(out[0], 0xFF0A0A0Au);
  EXPECT_EQ(out[1], 0xFF020202u);
}

TEST(DeviceSpaces, NewDeviceCmykIsFormulaWithoutTable) {
  std::unique_ptr<ColorSpace> c(newDeviceCmyk());
  EXPECT_EQ(c->kind, CS_DEVICE_CMYK);
  EXPECT_EQ(deviceCmykFormula()->kind, CS_DEVICE_CMYK);
  // The table-class object can be had without a table, but newDeviceCmyk picks the formula class
  // until one is loaded.
  EXPECT_EQ(deviceCmykTable()->kind, CS_DEVICE_CMYK_TABLE);
}

}  // namespace
