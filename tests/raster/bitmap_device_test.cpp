// Bitmap device: a page of mixed fills in every blend mode flushed over a
// coloured backdrop against a double compositing reference (with and
// without the red/blue exchange), flush idempotence, the progressive flush
// under an injected clock, and the documented edge cases.
#include "raster/bitmap_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "base/path.h"
#include "blend_reference.h"
#include "raster/raster8.h"
#include "raster/scan_converter.h"

using namespace vex;

namespace {

constexpr int W = 48, H = 40;

struct Target {
  std::vector<uint32_t> px;
  Raster32View view;
  Target(int w, int h, uint32_t fill)
      : px(static_cast<size_t>(w) * h, fill), view(reinterpret_cast<uint8_t*>(px.data()), w, h, w * 4) {}
  uint8_t* at(int x, int y) { return reinterpret_cast<uint8_t*>(&px[static_cast<size_t>(y) * W + x]); }
};

Fixed26 fx(double v) { return static_cast<Fixed26>(std::llround(v * 67108864.0)); }
FixedRect frect(double x0, double y0, double x1, double y1) { return {fx(x0), fx(y0), fx(x1), fx(y1)}; }

struct RectPath {
  std::vector<PathNode> nodes;
  PathData data{};
  void add(double x0, double y0, double x1, double y1) {
    nodes.push_back({0, fx(x0), fx(y0)});
    nodes.push_back({1, fx(x1), fx(y0)});
    nodes.push_back({1, fx(x1), fx(y1)});
    nodes.push_back({1, fx(x0), fx(y1)});
    nodes.push_back({4, 0, 0});
  }
  const PathData* path() {
    data.count = static_cast<int32_t>(nodes.size());
    data.capacity = data.count;
    data.nodes = nodes.data();
    return &data;
  }
};

// The reference work bitmap: straight colours in doubles, bytes B, G, R, A.
struct RefPixel {
  double c[4] = {0, 0, 0, 0};
};

// src composited onto the reference work pixel in `mode`: a transparent work
// pixel takes the source (as the device's spans and row functions do).
void refComposite(RefPixel& w, int mode, const uint8_t src[4]) {
  if (src[3] == 0) return;
  if (std::lround(w.c[3]) == 0) {
    for (int i = 0; i < 4; ++i) w.c[i] = src[i];
    return;
  }
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(std::lround(w.c[i]));
  double out[4];
  if (!blendref::reference(mode, src, b, out)) {
    // A documented deviation: follow the device (checked in the blend tests).
    uint8_t d[4];
    std::memcpy(d, b, 4);
    pixelBlendTable[mode](d, src, d);
    for (int i = 0; i < 4; ++i) out[i] = d[i];
  }
  for (int i = 0; i < 4; ++i) w.c[i] = out[i];
}

int64_t fakeNow = 0;
int64_t fakeClock() { return fakeNow; }

}  // namespace

TEST(BitmapDevice, MixedFillsInEveryModeOverColouredBackdrop) {
  std::mt19937 rng(7);
  Raster8 mask;
  ASSERT_TRUE(mask.init(12, 10));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) mask.rowAt(y)[x] = static_cast<uint8_t>(rng());
  Raster32 src;
  ASSERT_TRUE(src.init(10, 8));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 40; ++x) src.rowAt(y)[x] = static_cast<uint8_t>(rng());

  for (bool swapRB : {false, true}) {
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
      // Backdrop: a colour ramp, partly translucent at the bottom.
      Target t(W, H, 0);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          uint8_t* p = t.at(x, y);
          p[0] = static_cast<uint8_t>(x * 5);
          p[1] = static_cast<uint8_t>(y * 6);
          p[2] = static_cast<uint8_t>(200 - x * 2);
          p[3] = static_cast<uint8_t>(y < 30 ? 255 : 120);
        }
      const std::vector<uint32_t> backdrop = t.px;
      BitmapDevice swapped(&t.view);
      BitmapDeviceBase plain(&t.view);
      BitmapDeviceBase& dev = swapRB ? swapped : plain;
      dev.flags = BitmapDeviceBase::kHold;
      std::vector<RefPixel> ref(W * H);
      auto refRect = [&](int x0, int y0, int x1, int y1, int m, auto srcAt) {
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) {
            uint8_t s[4];
            srcAt(x, y, s);
            refComposite(ref[y * W + x], m, s);
          }
      };
      auto colourOf = [](uint32_t c, uint8_t s[4]) { std::memcpy(s, &c, 4); };

      // Normal fills underneath.
      const uint32_t base = 0xC83060A0;
      FixedRect r1 = frect(2, 2, 40, 30);
      dev.fillRect(&r1, &base);
      refRect(2, 2, 40, 30, 0, [&](int, int, uint8_t s[4]) { colourOf(base, s); });

      dev.setBlendMode(mode);
      // A path fill, pixel aligned (the box reaches one row further so the
      // last row of the shape is covered whole).
      const uint32_t pc = 0xE0D02080;
      RectPath rp;
      rp.add(20, 4, 46, 16);
      ScanConverter sc;
      FixedRect pb = frect(20, 4, 46, 17);
      dev.fillPathNonZero(rp.path(), &pb, &sc, &pc);
      refRect(20, 4, 46, 16, mode, [&](int, int, uint8_t s[4]) { colourOf(pc, s); });
      // An even-odd ring.
      RectPath ring;
      ring.add(4, 18, 18, 36);
      ring.add(8, 22, 14, 30);
      const uint32_t rc = 0xFF40C0F0;
      FixedRect rb = frect(4, 18, 18, 37);
      dev.fillPathEvenOdd(ring.path(), &rb, &sc, &rc);
      refRect(4, 18, 18, 36, mode, [&](int x, int y, uint8_t s[4]) {
        const bool hole = x >= 8 && x < 14 && y >= 22 && y < 30;
        colourOf(hole ? 0 : rc, s);
      });
      // A mask fill and a raster, partly outside the target.
      const uint32_t mc = 0xF0FF8010;
      const int32_t mpos[2] = {40, 32};
      dev.fillMask(mpos, &mask, &mc);
      refRect(40, 32, W, H, mode, [&](int x, int y, uint8_t s[4]) {
        colourOf(mc, s);
        s[3] = static_cast<uint8_t>(((mask.rowAt(y - 32)[x - 40] + 1u) * 0xF0) >> 8);
      });
      const int32_t spos[2] = {22, 20};
      dev.blendRaster(spos, &src);
      refRect(22, 20, 32, 28, mode,
              [&](int x, int y, uint8_t s[4]) { std::memcpy(s, src.rowAt(y - 20) + 4 * (x - 22), 4); });
      EXPECT_EQ(std::vector<uint32_t>(backdrop), t.px) << "held: nothing flushed yet";

      dev.flush();
      const std::vector<uint32_t> once = t.px;
      dev.flush();
      EXPECT_EQ(once, t.px) << "a second flush changes nothing";

      // Flush reference: each channel of the drawing over the backdrop's
      // with the work alpha in 1/256 (as the flush is defined).
      // The blend result (within 2 levels of the PDF formulas, SoftLight 3)
      // then goes through the flush's truncating 1/256 mix: a few pixels
      // reach one level more.
      const long tolerance = mode == 10 ? 4 : 3;
      int beyond = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const RefPixel& w = ref[y * W + x];
          uint8_t bd[4];
          std::memcpy(bd, &backdrop[y * W + x], 4);
          if (swapRB) std::swap(bd[0], bd[2]);
          const double a = std::lround(w.c[3]);
          double want[4];
          for (int k = 0; k < 3; ++k) want[k] = a == 0 ? bd[k] : (w.c[k] * a + bd[k] * (256 - a)) / 256;
          want[3] = a == 0 ? bd[3] : bd[3] + a - bd[3] * (a + 1) / 256;
          if (swapRB) std::swap(want[0], want[2]);
          const uint8_t* got = t.at(x, y);
          for (int k = 0; k < 4; ++k) {
            const long e = std::abs(got[k] - std::lround(want[k]));
            if (e > 2) ++beyond;
            ASSERT_LE(e, tolerance) << "mode " << mode << " swap " << swapRB << " pixel " << x << "," << y << " byte "
                                    << k;
          }
        }
      EXPECT_LE(beyond, 8) << "mode " << mode << " swap " << swapRB;  // of 7680 bytes
    }
  }
}

TEST(BitmapDevice, ProgressiveFlushFollowsTheClock) {
  Target t(W, H, 0xFFFFFFFF);
  fakeNow = 1000;
  BitmapDevice dev(&t.view, 0xFFFFFFFF);
  dev.clock = fakeClock;
  dev.lastFlush = fakeClock();
  const uint32_t black = 0xFF000000;
  FixedRect r = frect(1, 1, 3, 3);
  fakeNow = 1000 + 100000;  // exactly 100000 ticks: not yet
  dev.fillRect(&r, &black);
  EXPECT_TRUE(dev.isDirty());
  EXPECT_EQ(0xFFFFFFFFu, t.px[W + 1]);
  fakeNow = 1000 + 100001;  // more than 100000 ticks: flushed
  dev.fillRect(&r, &black);
  EXPECT_FALSE(dev.isDirty());
  EXPECT_EQ(0xFF000000u, t.px[W + 1]);
  EXPECT_EQ(fakeNow, dev.lastFlush);
  // A clock that went backwards counts as elapsed.
  fakeNow = 5;
  FixedRect r2 = frect(5, 5, 6, 6);
  dev.fillRect(&r2, &black);
  EXPECT_FALSE(dev.isDirty());
  // Hold: never by itself.
  dev.flags = BitmapDeviceBase::kHold;
  fakeNow += 10000000;
  FixedRect r3 = frect(7, 7, 8, 8);
  dev.fillRect(&r3, &black);
  EXPECT_TRUE(dev.isDirty());
  EXPECT_EQ(0xFFFFFFFFu, t.px[7 * W + 7]);
}

TEST(BitmapDevice, DocumentedEdgeCases) {
  Target t(W, H, 0xFF000000);
  BitmapDeviceBase dev(&t.view);
  dev.flags = BitmapDeviceBase::kHold;
  Raster8 mask;
  ASSERT_TRUE(mask.init(4, 4));
  std::memset(mask.pixels, 0, static_cast<size_t>(mask.stride) * 4);
  const int32_t pos[2] = {1, 1};
  // Colour alpha 0 or 1: nothing, no dirty growth; mask value 0 at alpha 255: nothing.
  for (uint32_t c : {0x00FFFFFFu, 0x01FFFFFFu}) dev.fillMask(pos, &mask, &c);
  EXPECT_FALSE(dev.isDirty());
  const uint32_t white = 0xFFFFFFFF;
  dev.fillMask(pos, &mask, &white);
  EXPECT_EQ(0, dev.work.rowAt(1)[7]);
  mask.rowAt(0)[0] = 255;
  mask.rowAt(0)[1] = 1;
  dev.fillMask(pos, &mask, &white);
  EXPECT_EQ(255, dev.work.rowAt(1)[7]);
  // Direct write ignores mask values below 2 and writes alpha (ca * (m + 1)) >> 8.
  BitmapDeviceBase direct(&t.view);
  direct.flags = BitmapDeviceBase::kHold | BitmapDeviceBase::kDirectWrite;
  mask.rowAt(0)[2] = 100;
  const uint32_t red = 0xC8FF0000;
  direct.fillMask(pos, &mask, &red);
  EXPECT_EQ(0, direct.work.rowAt(1)[4 * 2 + 3]);
  EXPECT_EQ((0xC8 * 101) >> 8, direct.work.rowAt(1)[4 * 3 + 3]);
  // fillRect at alpha 2 draws nothing but grows the dirty rectangle; a rect
  // from 2.5 to 2.5 covers one column.
  Target t2(W, H, 0);
  BitmapDeviceBase d2(&t2.view);
  d2.flags = BitmapDeviceBase::kHold;
  const uint32_t faint = 0x02FFFFFF;
  FixedRect thin = frect(2.5, 3, 2.5, 4);
  d2.fillRect(&thin, &faint);
  EXPECT_TRUE(d2.isDirty());
  EXPECT_EQ(2, d2.left);
  EXPECT_EQ(3, d2.right);
  EXPECT_EQ(0, d2.work.rowAt(3)[4 * 2 + 3]);
  // A path whose box lies left of column 0 draws nothing.
  RectPath rp;
  rp.add(-10, 2, -1, 6);
  ScanConverter sc;
  FixedRect pb = frect(-10, 2, -1, 6);
  Target t3(W, H, 0);
  BitmapDeviceBase d3(&t3.view);
  EXPECT_EQ(1, d3.fillPathNonZero(rp.path(), &pb, &sc, &white));
  EXPECT_FALSE(d3.isDirty());
}

TEST(BitmapDevice, FlushArithmetic) {
  // Work alpha 255, value 200: over backdrop 0 gives 199, over 255 gives 200;
  // backdrop alpha 255 stays 255, backdrop alpha 0 takes the work alpha.
  Target t(2, 1, 0);
  uint8_t* p1 = reinterpret_cast<uint8_t*>(&t.px[1]);
  p1[0] = p1[1] = p1[2] = 255;
  p1[3] = 255;
  BitmapDeviceBase dev(&t.view);
  dev.flags = BitmapDeviceBase::kHold;
  const uint32_t c = 0xFFC8C8C8;
  FixedRect r = frect(0, 0, 2, 1);
  dev.fillRect(&r, &c);
  dev.flush();
  const uint8_t* p0 = reinterpret_cast<uint8_t*>(&t.px[0]);
  EXPECT_EQ(199, p0[0]);
  EXPECT_EQ(255, p0[3]);
  EXPECT_EQ(200, p1[0]);
  EXPECT_EQ(255, p1[3]);
  // Half-transparent drawing over a coloured R, G, B target: red mixes with red.
  Target rgba(1, 1, 0);
  uint8_t* q = reinterpret_cast<uint8_t*>(&rgba.px[0]);
  q[0] = 200;  // red
  q[1] = 100;
  q[2] = 50;  // blue
  q[3] = 255;
  BitmapDevice bd(&rgba.view);
  bd.flags = BitmapDeviceBase::kHold;
  const uint32_t blueHalf = 0x800000FF;  // blue 255 at alpha 128
  FixedRect one = frect(0, 0, 1, 1);
  bd.fillRect(&one, &blueHalf);
  bd.flush();
  EXPECT_EQ((0 * 128 + 200 * 128) >> 8, q[0]);
  EXPECT_EQ((255 * 128 + 50 * 128) >> 8, q[2]);
}

TEST(BitmapDevice, DestroyWithoutFlushLeavesTargetAlone) {
  Target t(W, H, 0xFF123456);
  {
    BitmapDevice dev(&t.view);
    dev.flags = BitmapDeviceBase::kHold;
    const uint32_t c = 0xFFFFFFFF;
    FixedRect r = frect(0, 0, W, H);
    dev.fillRect(&r, &c);
  }
  for (uint32_t p : t.px) ASSERT_EQ(0xFF123456u, p);
}

TEST(BitmapDevice, BackdropOfAnotherStrideIsCopiedRowByRow) {
  // A target with padded rows: the backdrop is still the target's pixels.
  std::vector<uint32_t> buf(static_cast<size_t>(6) * 3, 0xFF0000FF);
  Raster32View view(reinterpret_cast<uint8_t*>(buf.data()), 5, 3, 6 * 4);
  BitmapDeviceBase dev(&view);
  ASSERT_NE(nullptr, dev.backdrop);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      uint32_t v;
      std::memcpy(&v, dev.backdrop->rowAt(y) + 4 * x, 4);
      ASSERT_EQ(0xFF0000FFu, v);
    }
}

TEST(BitmapDevice, HostileGeometry) {
  Target t(W, H, 0xFF000000);
  BitmapDevice dev(&t.view);
  dev.flags = BitmapDeviceBase::kHold;
  const uint32_t c = 0xFF00FF00;
  // Rectangles and positions at the ends of the ranges.
  FixedRect huge = {INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX};
  dev.fillRect(&huge, &c);
  Raster8 mask;
  ASSERT_TRUE(mask.init(4, 4));
  std::memset(mask.pixels, 255, static_cast<size_t>(mask.stride) * 4);
  for (int32_t px : {INT32_MIN, -3, INT32_MAX - 2}) {
    const int32_t pos[2] = {px, px};
    dev.fillMask(pos, &mask, &c);
  }
  // A path with NaN-derived and huge coordinates, with matching bounds.
  RectPath rp;
  rp.nodes.push_back({0, INT64_MIN, INT64_MIN});
  rp.nodes.push_back({1, INT64_MAX, INT64_MIN});
  rp.nodes.push_back({3, INT64_MAX, INT64_MAX});
  rp.nodes.push_back({3, 5LL << 26, 7LL << 26});
  rp.nodes.push_back({1, INT64_MIN, INT64_MAX});
  ScanConverter sc;
  dev.fillPathNonZero(rp.path(), &huge, &sc, &c);
  dev.fillPathEvenOdd(rp.path(), &huge, &sc, &c);
  dev.flush();
  // Opaque green over the black backdrop: (255 * 255) >> 8 = 254.
  EXPECT_EQ(0xFF00FE00u, t.px[5 * W + 5]);
  // A device over an empty target does nothing, flush included.
  Raster32View empty(nullptr, 0, 0, 0);
  BitmapDevice none(&empty);
  none.fillRect(&huge, &c);
  none.fillMask(nullptr, &mask, &c);
  none.flush();
}

// The same drawing through the in-place device and through a BitmapDevice
// over a target filled with the background: the same R, G, B, A bytes.
TEST(InPlaceBitmapDevice, MatchesBitmapDeviceOverFilledTarget) {
  Raster8 mask;
  ASSERT_TRUE(mask.init(12, 10));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) mask.rowAt(y)[x] = static_cast<uint8_t>(x * 21 + y * 7);
  auto draw = [&](BitmapDeviceBase& dev) {
    dev.flags = BitmapDeviceBase::kHold;
    const uint32_t translucent = 0x80C02040, opaque = 0xFF3070E0, faint = 0x40FFFFFF;
    FixedRect r1 = frect(2.5, 3, 30, 25.25), r2 = frect(20, 10, 47, 39);
    dev.fillRect(&r1, &translucent);
    dev.setBlendMode(1);  // multiply over what is there
    dev.fillRect(&r2, &opaque);
    dev.setBlendMode(0);
    RectPath rp;
    rp.add(5.3, 20.7, 44.1, 33.9);
    const FixedRect box = frect(5.3, 20.7, 44.1, 33.9);
    ScanConverter sc;
    dev.fillPathNonZero(rp.path(), &box, &sc, &faint);
    const int32_t pos[2] = {30, 2};
    dev.fillMask(pos, &mask, &opaque);
  };
  for (uint32_t bg : {0xFFFFFFFFu, 0xFF204080u, 0x80102030u}) {
    // The background word's bytes B, G, R, A as an R, G, B, A pixel.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&bg);
    const uint32_t filled = static_cast<uint32_t>(b[2]) | static_cast<uint32_t>(b[1]) << 8 |
                            static_cast<uint32_t>(b[0]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    Target t(W, H, filled);
    {
      BitmapDevice reference(&t.view, bg);
      draw(reference);
      reference.flush();
    }
    InPlaceBitmapDevice dev(W, H, bg);
    draw(dev);
    Raster32 out;
    ASSERT_TRUE(out.init(3, 3));  // a buffer the result replaces
    ASSERT_TRUE(dev.finish(&out));
    ASSERT_EQ(out.width, W);
    ASSERT_EQ(out.height, H);
    for (int y = 0; y < H; ++y)
      ASSERT_EQ(0, std::memcmp(out.rowAt(y), t.at(0, y), W * 4)) << "row " << y << " background " << std::hex << bg;
    EXPECT_FALSE(dev.finish(&out));  // handed over once
  }
}

TEST(InPlaceBitmapDevice, RefusesViewsAndUnusableSizes) {
  InPlaceBitmapDevice dev(4, 4, 0xFFFFFFFF);
  std::vector<uint32_t> buffer(16, 0x12345678);
  Raster32View view(reinterpret_cast<uint8_t*>(buffer.data()), 4, 4, 16);
  EXPECT_FALSE(dev.finish(&view));  // a view's buffer is not ours to replace
  EXPECT_EQ(0x12345678u, buffer[0]);
  EXPECT_FALSE(dev.finish(nullptr));
  for (auto [w, h] : {std::pair{0, 5}, std::pair{-1, -1}, std::pair{INT32_MAX, INT32_MAX}}) {
    InPlaceBitmapDevice none(w, h, 0xFFFFFFFF);
    EXPECT_EQ(none.width, 0);
    const uint32_t c = 0xFF00FF00;
    FixedRect r = frect(0, 0, 4, 4);
    none.fillRect(&r, &c);
    Raster32 out;
    EXPECT_FALSE(none.finish(&out));
    EXPECT_EQ(out.pixels, nullptr);
  }
}
