// Global.drawScroll's frame on the three bitmap formats: the 16-bit formats
// and padded RGBA_8888 rows drawn through a working bitmap, the inversion of
// a negative style, and the refusals.
#include "jni/scroll_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/mem.h"
#include "jni/dib_buffer.h"
#include "raster/raster32.h"
#include "viewer/page_turn.h"

namespace vex {
namespace {

// Both sizes are odd: an unpadded RGB_565 row is 122 bytes, not a multiple of 4, and the frame's
// 2623 pixels leave the last one without a partner in a 32-bit word.
constexpr int32_t W = 61, H = 43;
constexpr uint32_t kBack = 0xFF3080D0u;

// Owns a fresh page buffer that the destructor hands to memFree. Copying a Dib would free the same
// buffer twice, which is why the helpers take it by reference.
struct Dib {
  DibBuffer* d;
  explicit Dib(uint32_t seed) : d(dibGet(nullptr, W, H)) {
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        uint8_t* p = d->pixels() + 4 * (y * W + x);
        // The seed moves the first two channels only, so pages of seeds 1 and 2 differ by 1 and 2
        // there at each pixel. No channel wraps: the largest value is 60 * 4 + 2 = 242.
        p[0] = static_cast<uint8_t>(x * 4 + seed);
        p[1] = static_cast<uint8_t>(y * 5 + seed * 2);
        p[2] = static_cast<uint8_t>((x ^ y) * 3);
        p[3] = 255;
      }
  }
  ~Dib() { memFree(d); }
};

// The frame drawn straight into a W x H RGBA raster.
std::vector<uint8_t> reference(Dib& a, Dib& b, int32_t x, int32_t y, int32_t style) {
  std::vector<uint8_t> out(static_cast<size_t>(W) * H * 4, 0);
  Raster32View frame(out.data(), W, H, W * 4);
  Raster32View p1(a.d->pixels(), W, H, W * 4), p2(b.d->pixels(), W, H, W * 4);
  const FixedPoint touch{fixedFromInt(x), fixedFromInt(y)};
  if (style == 1 || style == -1)
    drawPageTurn(frame, p1, p2, touch, kBack);
  else
    drawPageTurnAlt(frame, p1, p2, touch, kBack);
  return out;
}

// The centre, the exact far corner, points just past the edges, and one a million pixels away, so
// the frame is compared for touches off the page as well.
const int32_t kTouches[][2] = {{W / 2, H / 2}, {W, H}, {-5, H + 9}, {W + 9, H / 3}, {10, -20}, {-1000000, 1000000}};

TEST(ScrollFrame, EveryFormatGetsTheSameFrameAndANegativeStyleInvertsIt) {
  Dib a(1), b(2);
  for (const auto& t : kTouches) {
    for (int32_t style : {1, 2, 0}) {
      SCOPED_TRACE(testing::Message() << t[0] << "," << t[1] << " style " << style);
      const std::vector<uint8_t> ref = reference(a, b, t[0], t[1], style);
      for (int32_t format : {PIXEL_RGBA_8888, PIXEL_RGB_565, PIXEL_RGBA_4444}) {
        for (int32_t pad : {0, 12}) {
          SCOPED_TRACE(testing::Message() << "format " << format << " pad " << pad);
          const int32_t bpp = format == PIXEL_RGBA_8888 ? 4 : 2;
          const int64_t stride = int64_t{W} * bpp + pad;
          std::vector<uint8_t> plain(static_cast<size_t>(stride * H), 0);
          std::vector<uint8_t> inverted = plain;
          const PixelSurface s{plain.data(), W, H, stride, format};
          const PixelSurface si{inverted.data(), W, H, stride, format};
          drawScrollFrame(s, a.d, b.d, t[0], t[1], style, kBack);
          // Zero has no negative, so -3 stands in for it: styles other than 1 and -1 take the
          // alternate turn, and the minus sign asks for the inversion.
          drawScrollFrame(si, a.d, b.d, t[0], t[1], -style == 0 ? -3 : -style, kBack);
          for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
              uint8_t got[4], want[4];
              loadPixel(s, s.row(y), x, got);
              const uint8_t* r = ref.data() + 4 * (y * W + x);
              if (format == PIXEL_RGBA_8888) {
                // RGBA_8888 must match the reference byte for byte. The 16-bit formats are
                // compared after the reference has gone through the same packing, so that lost low
                // bits do not count as differences.
                std::memcpy(want, r, 4);
              } else {
                // The reference through the format's packing.
                const uint16_t v = format == PIXEL_RGB_565 ? pack565(r) : pack4444(r);
                format == PIXEL_RGB_565 ? unpack565(v, want) : unpack4444(v, want);
              }
              ASSERT_EQ(std::memcmp(got, want, 4), 0) << x << "," << y;
            }
          // Inversion: every colour bit over the whole buffer, alpha kept
          // (both pixels of each 32-bit word of RGB_565).
          for (size_t i = 0; i < plain.size(); ++i) {
            // The loop runs over the row padding as well, which is therefore expected to be
            // inverted too. Strides are multiples of the pixel size (256 bytes for padded
            // RGBA_8888, 134 for the padded 16-bit rows), so i % 4 and i % 2 keep their meaning
            // from row to row.
            uint8_t mask = 0xFF;
            if (format == PIXEL_RGBA_8888 && i % 4 == 3) mask = 0;
            // The even byte is the low half of the pixel, with alpha in its low four bits; 0xF0
            // flips the colour above it and keeps alpha.
            if (format == PIXEL_RGBA_4444 && i % 2 == 0) mask = 0xF0;
            ASSERT_EQ(inverted[i], plain[i] ^ mask) << i;
          }
        }
      }
    }
  }
}

TEST(ScrollFrame, AnOddRgb565BufferHasItsLastPixelInvertedToo) {
  Dib a(1), b(2);
  const int32_t w = 3, h = 1;  // 6 bytes: one 32-bit word and a last pixel
  DibBuffer* p1 = dibGet(nullptr, w, h);
  DibBuffer* p2 = dibGet(nullptr, w, h);
  std::memset(p1->pixels(), 0x40, 12);
  std::memset(p2->pixels(), 0x80, 12);
  uint8_t plain[6] = {}, inverted[6] = {};
  drawScrollFrame({plain, w, h, 6, PIXEL_RGB_565}, p1, p2, w, h, 1, kBack);
  drawScrollFrame({inverted, w, h, 6, PIXEL_RGB_565}, p1, p2, w, h, -1, kBack);
  // Bytes 4 and 5 are the unpaired pixel; a loop over whole 32-bit words alone would leave them as
  // drawn.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(inverted[i], plain[i] ^ 0xFF) << i;
  memFree(p1);
  memFree(p2);
}

TEST(ScrollFrame, RefusalsLeaveTheBitmapUnchanged) {
  Dib a(1), b(2);
  std::vector<uint8_t> px(static_cast<size_t>(W) * H * 4, 0x5A);
  const std::vector<uint8_t> before = px;
  // The style is negative throughout, so a refusal that skipped the drawing but still ran the
  // inversion would change the 0x5A bytes and be noticed.
  drawScrollFrame({px.data(), W, H, W * 4, PIXEL_RGBA_8888}, nullptr, b.d, 5, 5, -1, kBack);
  drawScrollFrame({px.data(), W, H, W * 4, PIXEL_RGBA_8888}, a.d, nullptr, 5, 5, -1, kBack);
  drawScrollFrame({nullptr, W, H, W * 4, PIXEL_RGBA_8888}, a.d, b.d, 5, 5, -1, kBack);
  drawScrollFrame({px.data(), 0, H, W * 4, PIXEL_RGBA_8888}, a.d, b.d, 5, 5, -1, kBack);
  // One byte short of a row: 243 where 61 RGBA pixels need 244. The RGB_565 call below is short in
  // the same way, 121 for 122.
  drawScrollFrame({px.data(), W, H, W * 4 - 1, PIXEL_RGBA_8888}, a.d, b.d, 5, 5, -1, kBack);
  drawScrollFrame({px.data(), W, H, W * 2 - 1, PIXEL_RGB_565}, a.d, b.d, 5, 5, -1, kBack);
  EXPECT_EQ(px, before);
}

}  // namespace
}  // namespace vex
