// The row converters of every colour space the factory makes, ICCBased
// spaces whose N, profile and Alternate disagree among them: a row of w
// pixels of componentCount bytes gives exactly its w (or w / step) pixels,
// never one past the row, and an ICCBased space settles on N components.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "color/spaces/cie_spaces.h"
#include "color/spaces/device_spaces.h"
#include "color_test_support.h"

using namespace vex;

namespace {

const std::string kFn1to4 = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 1] /N 1 >>";

struct SpaceCase {
  const char* name;
  std::string text;
  int32_t components;  // 0: the space is refused
};

// Objects the ICCBased cases point at: profile streams by their dictionary.
TestDoc& spaceDoc() {
  static TestDoc doc({
      {1, streamBody("/N 3 /Alternate /DeviceGray", "profile")},
      {2, streamBody("/N 1 /Alternate /DeviceRGB", "profile")},
      {3, streamBody("/N 4 /Alternate /DeviceRGB", "")},
      {4, streamBody("/N 3 /Alternate [/Indexed /DeviceRGB 1 <0000FFFF0000>]", "")},
      {5, streamBody("/N 3 /Alternate [/Lab << >>]", "")},
      {6, streamBody("/N 4 /Alternate /DeviceGray", "")},
      {7, streamBody("/N 1 /Alternate /DeviceCMYK", "")},
      {8, streamBody("/N 3 /Alternate /Pattern", "")},
      {9, streamBody("/N 3 /Alternate [/Separation /S /DeviceRGB " + kFn1to4 + "]", "")},
      {10, streamBody("/FunctionType 4 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1]", "{ pop }")},
      {11, streamBody("/FunctionType 4 /Domain [0 1 0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1]", "{ pop pop }")},
      {12, streamBody("/N 5 /Alternate [/DeviceN [/A /B /C /D /E] /DeviceRGB 11 0 R]", "")},
      {13, streamBody("/N 5 /Alternate /DeviceCMYK", "")},
      {14, streamBody("/N 2 /Alternate /DeviceRGB", "")},
      {15, streamBody("/N 17", "")},
      {16, streamBody("/N 3", "")},
      {17, streamBody("/N 4", "")},
  });
  return doc;
}

std::vector<SpaceCase> spaceCases() {
  return {
      {"gray", "/DeviceGray", 1},
      {"rgb", "/DeviceRGB", 3},
      {"cmyk", "/DeviceCMYK", 4},
      {"calgray", "[/CalGray << >>]", 1},
      {"calrgb", "[/CalRGB << >>]", 3},
      {"lab", "[/Lab << >>]", 3},
      {"indexed", "[/Indexed /DeviceRGB 1 <FF0000 00FF00>]", 1},
      {"separation", "[/Separation /S /DeviceCMYK " + kFn1to4 + "]", 1},
      {"devicen4", "[/DeviceN [/C /M /Y /K] /DeviceRGB 10 0 R]", 4},
      {"devicen5", "[/DeviceN [/A /B /C /D /E] /DeviceRGB 11 0 R]", 5},
      {"icc3", "[/ICCBased 16 0 R]", 3},
      {"icc4", "[/ICCBased 17 0 R]", 4},
      // An Alternate of another count gives way to the device space of N.
      {"icc3-gray", "[/ICCBased 1 0 R]", 3},
      {"icc1-rgb", "[/ICCBased 2 0 R]", 1},
      {"icc4-rgb", "[/ICCBased 3 0 R]", 4},
      {"icc3-indexed", "[/ICCBased 4 0 R]", 3},
      {"icc3-lab", "[/ICCBased 5 0 R]", 3},
      {"icc4-gray", "[/ICCBased 6 0 R]", 4},
      {"icc1-cmyk", "[/ICCBased 7 0 R]", 1},
      {"icc3-pattern", "[/ICCBased 8 0 R]", 3},
      {"icc3-separation", "[/ICCBased 9 0 R]", 3},
      {"indexed-icc3-gray", "[/Indexed [/ICCBased 1 0 R] 1 <FF000000FF00>]", 1},
      // Counts without a device space keep only an Alternate of their own
      // count.
      {"icc5-devicen5", "[/ICCBased 12 0 R]", 5},
      {"icc5-cmyk", "[/ICCBased 13 0 R]", 0},
      {"icc2-rgb", "[/ICCBased 14 0 R]", 0},
      {"icc17", "[/ICCBased 15 0 R]", 0},
  };
}

constexpr uint32_t kGuardWord = 0xDEADBEEFu;
constexpr uint8_t kGuardByte = 0xA5;
constexpr int32_t kGuard = 8;

// Converts a row of width pixels of the space's componentCount bytes at the
// step into a buffer of exactly the pixels it should give plus guard words;
// the guards must stay.
void expectRowFits(const ColorSpace& s, int32_t width, int32_t step) {
  const int32_t n = s.componentCount;
  std::vector<uint8_t> in(static_cast<size_t>(width) * n);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 37 + 11);
  const int32_t pixels = (width + step - 1) / step;
  std::vector<uint32_t> out(static_cast<size_t>(pixels + kGuard), kGuardWord);
  s.convertRow(out.data(), in.data(), static_cast<int32_t>(in.size()), step);
  for (int32_t i = pixels; i < pixels + kGuard; ++i) ASSERT_EQ(out[i], kGuardWord) << "pixel " << i << " step " << step;
  if (step != 1) return;
  std::vector<uint8_t> gray(static_cast<size_t>(2 * width + kGuard), kGuardByte);
  s.rowToGrayAlpha(gray.data(), in.data(), static_cast<int32_t>(in.size()));
  for (int32_t i = 2 * width; i < 2 * width + kGuard; ++i) ASSERT_EQ(gray[i], kGuardByte) << "gray byte " << i;
  for (int32_t x = 0; x < width; ++x) EXPECT_EQ(gray[2 * x + 1], 255) << "alpha " << x;
}

TEST(RowConverters, EverySpaceWritesOnlyItsRow) {
  for (const SpaceCase& c : spaceCases()) {
    SCOPED_TRACE(c.name);
    auto s = makeSpace(c.text, spaceDoc().doc());
    if (c.components == 0) {
      EXPECT_EQ(s, nullptr);
      continue;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->componentCount, c.components);
    EXPECT_EQ(s->bytesPerPixel(), c.components);
    for (int32_t width : {1, 2, 5, 9})
      for (int32_t step : {1, 2, 4}) expectRowFits(*s, width, step);
  }
}

// The device space that stands in for a mismatched Alternate converts as
// that device space does: RGB samples stay RGB, gray stays gray.
TEST(RowConverters, MismatchedAlternateConvertsAsDeviceSpaceOfN) {
  auto rgb = makeSpace("[/ICCBased 1 0 R]", spaceDoc().doc());
  ASSERT_NE(rgb, nullptr);
  EXPECT_TRUE(rgb->isRgbFamily());
  const uint8_t px[6] = {255, 0, 0, 10, 20, 30};
  uint32_t words[2];
  rgb->rowToBgra(words, px, 6);
  EXPECT_EQ(words[0], 0xFFFF0000u);
  EXPECT_EQ(words[1], 0xFF0A141Eu);
  EXPECT_EQ(bgraOf(*rgb, colour(10, 20, 30)), 0xFF0A141Eu);

  auto gray = makeSpace("[/ICCBased 2 0 R]", spaceDoc().doc());
  ASSERT_NE(gray, nullptr);
  EXPECT_TRUE(gray->isGrayFamily());
  gray->rowToBgra(words, px + 3, 2);
  EXPECT_EQ(words[0], 0xFF0A0A0Au);
  EXPECT_EQ(words[1], 0xFF141414u);
}

// An ICCBased object put together by hand over an alternate of another
// count still converts rows by its own count, one colour at a time.
TEST(RowConverters, HandMadeMismatchStaysInsideTheRow) {
  IccBasedSpace s(3, new DeviceGraySpace());
  EXPECT_EQ(s.bytesPerPixel(), 3);
  for (int32_t width : {1, 4, 7})
    for (int32_t step : {1, 2, 4}) expectRowFits(s, width, step);
  const uint8_t px[6] = {10, 99, 99, 20, 99, 99};
  uint32_t words[2];
  s.rowToBgra(words, px, 6);
  EXPECT_EQ(words[0], 0xFF0A0A0Au);
  EXPECT_EQ(words[1], 0xFF141414u);
}

}  // namespace
