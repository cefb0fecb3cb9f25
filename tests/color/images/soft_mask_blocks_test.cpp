// Soft masks averaged over blocks of samples, for every sample depth, with
// and without an inverting Decode, over widths that end in part blocks and
// part bytes: each mask byte is the rounded mean of the block's samples
// scaled to 0-255, as counted here sample by sample.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "color/images/image_rows.h"
#include "color/images/pdf_image.h"
#include "color/spaces/device_spaces.h"
#include "image_test_support.h"

namespace vex {
namespace {

uint8_t byteAt(int64_t i) { return static_cast<uint8_t>((i * 2654435761u >> 13) ^ (i * 7)); }

// Sample x of row y scaled to 0-255 (16-bit samples keep their high byte).
uint32_t expected(int32_t bpc, int32_t rowBytes, int32_t x, int32_t y, bool inverted) {
  const int64_t bit = static_cast<int64_t>(x) * bpc;
  const uint8_t b = byteAt(static_cast<int64_t>(y) * rowBytes + bit / 8);
  uint32_t v;
  if (bpc >= 8) v = b;
  else v = (b >> (8 - bpc - bit % 8) & ((1u << bpc) - 1)) * (255u / ((1u << bpc) - 1));
  return inverted ? 255 - v : v;
}

TEST(SoftMaskBlocks, BlockMeansAtEveryDepth) {
  int32_t checked = 0;
  for (int32_t bpc : {1, 2, 4, 8, 16})
    for (bool inverted : {false, true})
      for (int32_t width : {1, 7, 8, 37, 70})
        for (int32_t rx : {1, 2, 3, 5, 8, 9, 16, 64}) {
          const int32_t height = 5, ry = rx % 3 + 1;
          const int32_t rowBytes = static_cast<int32_t>((static_cast<int64_t>(width) * bpc + 7) / 8);
          auto image = handImage(width, height, bpc, new DeviceGraySpace(),
                                 new GeneratedFilter(static_cast<int64_t>(rowBytes) * height, byteAt));
          if (inverted) {
            image->flags |= HAS_DECODE;
            image->decodeMin[0] = 1;
          }
          Raster8* mask = decodeSoftMaskReduced(image.get(), rx, ry);
          ASSERT_NE(mask, nullptr);
          const int32_t bx0 = rx > width ? width : rx, by0 = ry > height ? height : ry;
          ASSERT_EQ(mask->width, (width + bx0 - 1) / bx0);
          ASSERT_EQ(mask->height, (height + by0 - 1) / by0);
          for (int32_t by = 0; by < mask->height; ++by)
            for (int32_t bx = 0; bx < mask->width; ++bx) {
              uint64_t sum = 0, n = 0;
              for (int32_t y = by * by0; y < height && y < (by + 1) * by0; ++y)
                for (int32_t x = bx * bx0; x < width && x < (bx + 1) * bx0; ++x, ++n)
                  sum += expected(bpc, rowBytes, x, y, inverted);
              ASSERT_EQ(mask->rowAt(mask->height - 1 - by)[bx], (sum + n / 2) / n)
                  << bpc << " bits, width " << width << ", blocks " << rx << "x" << ry << (inverted ? " inverted" : "")
                  << " at " << bx << "," << by;
              ++checked;
            }
        }
  EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace vex
