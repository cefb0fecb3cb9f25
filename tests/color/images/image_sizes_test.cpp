// The size rules of large images: full, half and quarter colour bitmaps by
// the pixel count (in 64 bits: 70000 x 70000 is refused, not wrapped), the
// reduced palette rasters of 1-bit and 8-bit gray images, and data that ends
// in the middle of a row.
#include <gtest/gtest.h>

#include "color/images/image_rows.h"
#include "color/images/pdf_image.h"
#include "color/spaces/device_spaces.h"
#include "image_test_support.h"

using namespace vex;

namespace {

// A packed 1-bit image whose bit (x, y) is bitAt(x, y).
StreamFilter* bitImage(int32_t width, int32_t height, bool (*bitAt)(int64_t, int64_t)) {
  const int64_t rowBytes = (width + 7) / 8;
  return new GeneratedFilter(rowBytes * height, [=](int64_t i) {
    const int64_t y = i / rowBytes, x0 = (i % rowBytes) * 8;
    uint8_t b = 0;
    for (int k = 0; k < 8; ++k)
      if (x0 + k < width && bitAt(x0 + k, y)) b |= static_cast<uint8_t>(0x80 >> k);
    return b;
  });
}

bool checker(int64_t x, int64_t y) { return ((x / 3) + (y / 5)) % 2 == 0; }

TEST(ImageSizes, SizeRuleByPixelCount) {
  struct Row {
    int32_t width, height;
    bool large;
    int32_t step;  // 0: refused
  } rows[] = {
      {10000, 5000, false, 2},  {10000, 5000, true, 1},    {12000, 8000, false, 4},
      {12000, 8000, true, 2},   {6000, 6990, false, 1},    {6480, 6473, false, 2},
      {8192, 10240, false, 2},  {8193, 10240, false, 4},   {70000, 70000, false, 0},
      {70000, 70000, true, 0},  {65536, 65536, false, 0},  {65536, 65537, true, 0},
      {200000, 100, false, 1},  {2, 1 << 30, false, 0},    {20000, 20000, false, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height) + (r.large ? " large" : ""));
    auto img = handImage(r.width, r.height, 8, new DeviceGraySpace(), nullptr);
    if (r.large) img->flags |= LARGE_FULL_SIZE;
    EXPECT_EQ(colorDecodeStep(img.get()), r.step);
  }
}

TEST(ImageSizes, HalfAndQuarterBitmapsSamplePoints) {
  // 10000 x 5000 gray (50,000,000 pixels): half size, every second sample
  // of every second row.
  auto half = handImage(10000, 5000, 1, new DeviceGraySpace(), bitImage(10000, 5000, checker));
  Raster32* h = decodeImage(half.get());
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->width, 5000);
  ASSERT_EQ(h->height, 2500);
  for (int32_t y = 0; y < 2500; y += 97)
    for (int32_t x = 0; x < 5000; x += 13)
      ASSERT_EQ(pixelWord(h, x, 2499 - y), checker(2 * x, 2 * y) ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;

  // 12000 x 8000 RGB of 1 bit per component: quarter size.
  const int64_t rowBytes = (12000 * 3 + 7) / 8;
  auto quarter = handImage(12000, 8000, 1, new DeviceRgbSpace(), new GeneratedFilter(rowBytes * 8000, [=](int64_t i) {
    return static_cast<uint8_t>((i / rowBytes) * 7 + (i % rowBytes) * 13);
  }));
  Raster32* q = decodeImage(quarter.get());
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(q->width, 3000);
  ASSERT_EQ(q->height, 2000);
  for (int32_t y = 0; y < 2000; y += 101)
    for (int32_t x = 0; x < 3000; x += 17) {
      uint32_t expected = 0xFF000000u;
      for (int k = 0; k < 3; ++k) {
        const int64_t bit = static_cast<int64_t>(4 * x) * 3 + k;
        const uint8_t byte = static_cast<uint8_t>((4 * y) * 7 + (bit / 8) * 13);
        if ((byte >> (7 - bit % 8)) & 1) expected |= 0xFFu << (16 - 8 * k);
      }
      ASSERT_EQ(pixelWord(q, x, 1999 - y), expected) << x << "," << y;
    }
}

TEST(ImageSizes, HugeImagesAreRefusedWithoutOverflow) {
  // 70000 x 70000 (4.9e9 pixels; the 32-bit product wraps) and 65536 x 65536
  // (the 32-bit product is 0): no bitmap and no palette raster.
  for (int32_t side : {70000, 65536}) {
    SCOPED_TRACE(side);
    auto colour = handImage(side, side, 8, new DeviceGraySpace(), new GeneratedFilter(1 << 20, [](int64_t) {
                               return uint8_t{0x55};
                             }));
    EXPECT_EQ(decodeImage(colour.get()), nullptr);
    uint8_t palette[1024];
    auto bits = handImage(side, side, 1, new DeviceGraySpace(), bitImage(side, 16, checker));
    EXPECT_EQ(buildImagePalette(bits.get(), palette), nullptr);
    auto gray = handImage(side, side, 8, new DeviceGraySpace(), new GeneratedFilter(1 << 20, [](int64_t) {
                             return uint8_t{0x55};
                           }));
    EXPECT_EQ(buildImagePalette(gray.get(), palette), nullptr);
  }
  // Rows longer than a decoder reads at once are refused too.
  auto wide = [] {
    return handImage(INT32_MAX, 1, 16, new DeviceCmykSpace(), new GeneratedFilter(16, [](int64_t) {
                       return uint8_t{1};
                     }));
  };
  EXPECT_EQ(decodeImage(wide().get()), nullptr);
  EXPECT_EQ(decodeImageGray(wide().get()), nullptr);
  auto stencil = wide();
  stencil->flags |= IMAGE_MASK;
  stencil->bitsPerComponent = 1;
  EXPECT_EQ(decodeStencilMask(stencil.get()), nullptr);
}

TEST(ImageSizes, OneBitPaletteReducedByAveraging) {
  // 8000 x 6000 (48,000,000 pixels): half size, each index the average of two
  // neighbouring bits.
  auto img = handImage(8000, 6000, 1, new DeviceGraySpace(), bitImage(8000, 6000, checker));
  uint8_t palette[1024];
  Raster8* indices = buildImagePalette(img.get(), palette);
  ASSERT_NE(indices, nullptr);
  ASSERT_EQ(indices->width, 4000);
  ASSERT_EQ(indices->height, 3000);
  bool seen[3] = {};
  for (int32_t y = 0; y < 3000; ++y) {
    const uint8_t* row = indices->rowAt(2999 - y);
    for (int32_t x = 0; x < 4000; ++x) {
      const int expected = ((checker(2 * x, 2 * y) ? 255 : 0) + (checker(2 * x + 1, 2 * y) ? 255 : 0)) >> 1;
      ASSERT_EQ(row[x], expected) << x << "," << y;
      seen[expected == 0 ? 0 : expected == 127 ? 1 : 2] = true;
    }
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  EXPECT_EQ(palette[0], 0);
  EXPECT_EQ(palette[4 * 255], 255);
  EXPECT_EQ(palette[4 * 128], 128);  // (0 x 127 + 255 x 128) / 255
}

TEST(ImageSizes, GrayPaletteQuarterAveragesOnlyTheRowsSamples) {
  // 9001 x 8000 (72,008,000 > 0x4000000): quarter size 2251 x 2000. The last
  // group of each row has one sample, which is taken alone.
  const int32_t w = 9001, h = 8000;
  auto sample = [](int64_t x, int64_t y) { return static_cast<uint8_t>(x * 3 + y * 11); };
  auto img = handImage(w, h, 8, new DeviceGraySpace(), new GeneratedFilter(static_cast<int64_t>(w) * h, [=](int64_t i) {
                          return sample(i % w, i / w);
                        }));
  uint8_t palette[1024];
  Raster8* indices = buildImagePalette(img.get(), palette);
  ASSERT_NE(indices, nullptr);
  ASSERT_EQ(indices->width, 2251);
  ASSERT_EQ(indices->height, 2000);
  for (int32_t y = 0; y < 2000; y += 37) {
    const uint8_t* row = indices->rowAt(1999 - y);
    for (int32_t x = 0; x < 2250; x += 29) {
      int sum = 0;
      for (int k = 0; k < 4; ++k) sum += sample(4 * x + k, 4 * y);
      ASSERT_EQ(row[x], sum >> 2) << x << "," << y;
    }
    ASSERT_EQ(row[2250], sample(9000, 4 * y)) << y;
  }
}

TEST(ImageSizes, DataEndingEarly) {
  // 4 x 3 gray; the data stops after one and a half rows: the half row keeps
  // its samples and zero after them, the missing row is transparent.
  const uint8_t bytes[] = {10, 20, 30, 40, 50, 60};
  auto img = handImage(4, 3, 8, new DeviceGraySpace(), new StreamFilter(bytes, sizeof bytes, 1));
  Raster32* r = decodeImage(img.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(pixelWord(r, 3, 2), 0xFF282828u);
  EXPECT_EQ(pixelWord(r, 1, 1), 0xFF3C3C3Cu);
  EXPECT_EQ(pixelWord(r, 2, 1), 0xFF000000u);
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(pixelWord(r, x, 0), 0u);
}

}  // namespace
