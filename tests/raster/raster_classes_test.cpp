// Construction, views, quarter turns, rectangle copies and the BMP files of
// the raster classes; BMP files are read back by independent readers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/io_stream.h"
#include "draw_reference.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "raster/raster8.h"
#include "test_support.h"

using namespace vex;

namespace {

using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::shellQuote;

TEST(RasterClasses, StridesAndBuffers) {
  Raster8 a, b;
  ASSERT_TRUE(a.init(5, 3));
  EXPECT_EQ(a.stride, 8);
  EXPECT_EQ(a.bitsPerPixel, 8);
  ASSERT_TRUE(b.initZeroed(5, 3, 5));
  EXPECT_EQ(b.stride, 5);
  for (int k = 0; k < 15; ++k) EXPECT_EQ(b.pixels[k], 0);
  Raster16 g1, g2;
  ASSERT_TRUE(g1.initZeroed(3, 2));
  EXPECT_EQ(g1.stride, 8);
  ASSERT_TRUE(g2.initZeroed(2, 2));
  EXPECT_EQ(g2.stride, 4);
  Raster32 c;
  ASSERT_TRUE(c.init(3, 2));
  EXPECT_EQ(c.stride, 12);
  EXPECT_EQ(c.bitsPerPixel, 32);
}

// Sizes whose byte count passes the cap, or would wrap in 32 bits, leave the
// raster without pixels instead of allocating a short buffer.
TEST(RasterClasses, OversizedOrInvalidSizesAllocateNothing) {
  Raster8 r8;
  EXPECT_FALSE(r8.init(70000, 70000));  // 4.9e9 bytes: wraps in 32 bits
  EXPECT_EQ(r8.pixels, nullptr);
  EXPECT_EQ(r8.width, 0);
  EXPECT_FALSE(r8.init(-1, 5));
  EXPECT_FALSE(r8.initZeroed(10, 10, 9));  // stride shorter than a row
  EXPECT_FALSE(r8.init(INT32_MAX, 1));     // the padded stride passes 32 bits
  Raster32 r32;
  EXPECT_FALSE(r32.init(0x40000001, 1));   // width * 4 wraps
  EXPECT_FALSE(r32.init(40000, 40000));    // 6.4e9 bytes
  EXPECT_FALSE(r32.initZeroed(100, 100, 399));
  const int32_t huge[4] = {INT32_MIN, 0, INT32_MAX, 2};
  EXPECT_FALSE(r32.initFromRect(nullptr, huge));
  Raster16 r16;
  EXPECT_FALSE(r16.initZeroed(60000, 60000));
  EXPECT_EQ(r16.pixels, nullptr);
  // Drawing into or from them is refused or does nothing.
  Raster8 src;
  ASSERT_TRUE(src.init(4, 4));
  EXPECT_EQ(src.drawScaled(FixedRect{0, 0, 1 << 28, 1 << 28}, &r8), 0);
  const int32_t origin[2] = {0, 0};
  EXPECT_EQ(src.drawAffine(MATRIX_IDENTITY, origin, &r8), 0);
  EXPECT_EQ(r8.multiplyAlpha(100), 1);
  std::unique_ptr<Raster> turned(r8.rotatedCopy());  // an empty raster turns into an empty one
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->pixels, nullptr);
  EXPECT_EQ(r32.rotatedCopy(), nullptr);
}

TEST(RasterClasses, ViewsLeaveTheCallersBufferAlone) {
  uint8_t buffer[64];
  for (int k = 0; k < 64; ++k) buffer[k] = static_cast<uint8_t>(k);
  {
    Raster8View v(buffer, 5, 4, 7);
    EXPECT_EQ(v.stride, 7);
    EXPECT_EQ(v.rowAt(2)[1], 15);
  }
  {
    Raster* v = new Raster32View(buffer, 2, 2, 16);
    delete v;  // through the virtual deleting destructor
  }
  for (int k = 0; k < 64; ++k) EXPECT_EQ(buffer[k], k);
}

TEST(RasterClasses, QuarterTurnClockwise) {
  Raster8 a;
  ASSERT_TRUE(a.init(3, 2));
  const uint8_t rows[2][3] = {{1, 2, 3}, {4, 5, 6}};
  for (int y = 0; y < 2; ++y) std::memcpy(a.rowAt(y), rows[y], 3);
  std::unique_ptr<Raster> t(a.rotatedCopy());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width, 2);
  EXPECT_EQ(t->height, 3);
  EXPECT_EQ(t->stride, 4);
  const uint8_t expect[3][2] = {{4, 1}, {5, 2}, {6, 3}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(t->rowAt(y)[x], expect[y][x]);

  // The same permutation for 2 and 4-byte pixels, and four turns are the
  // identity.
  std::mt19937 rng(5);
  Raster16 g;
  Raster32 c;
  ASSERT_TRUE(g.initZeroed(5, 3));
  ASSERT_TRUE(c.init(4, 7));
  drawref::fillRandom(g, rng);
  drawref::fillRandom(c, rng);
  for (Raster* r : {static_cast<Raster*>(&g), static_cast<Raster*>(&c)}) {
    const int bpp = r->bitsPerPixel / 8;
    std::unique_ptr<Raster> once(r->rotatedCopy());
    ASSERT_TRUE(once);
    ASSERT_EQ(once->width, r->height);
    ASSERT_EQ(once->bitsPerPixel, r->bitsPerPixel);
    for (int j = 0; j < once->height; ++j)
      for (int i = 0; i < once->width; ++i)
        ASSERT_EQ(0, std::memcmp(once->rowAt(j) + i * bpp, r->rowAt(r->height - 1 - i) + j * bpp, bpp));
    std::unique_ptr<Raster> t2(once->rotatedCopy()), t3(t2->rotatedCopy()), t4(t3->rotatedCopy());
    for (int y = 0; y < r->height; ++y) ASSERT_EQ(0, std::memcmp(t4->rowAt(y), r->rowAt(y), r->rowBytes()));
  }
}

TEST(RasterClasses, InitFromRectCopiesTheSourcePartAndClipsTheRest) {
  Raster32 src;
  ASSERT_TRUE(src.init(4, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) reinterpret_cast<uint32_t*>(src.rowAt(y))[x] = 0x01000000u * (y + 1) + x + 1;
  struct Case {
    int32_t rect[4];
  } cases[] = {{{1, 1, 3, 3}}, {{-2, -1, 2, 2}}, {{3, 2, 7, 6}}, {{10, 10, 12, 11}}, {{0, 0, 4, 3}}};
  for (const Case& c : cases) {
    Raster32 r;
    ASSERT_TRUE(r.initFromRect(&src, c.rect));
    ASSERT_EQ(r.width, c.rect[2] - c.rect[0]);
    ASSERT_EQ(r.stride, r.width * 4);
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        const int sx = x + c.rect[0], sy = y + c.rect[1];
        const uint32_t want =
            sx >= 0 && sy >= 0 && sx < 4 && sy < 3 ? reinterpret_cast<uint32_t*>(src.rowAt(sy))[sx] : 0;
        EXPECT_EQ(reinterpret_cast<uint32_t*>(r.rowAt(y))[x], want);
      }
  }
  Raster32 zero;
  const int32_t rect[4] = {0, 0, 3, 2};
  ASSERT_TRUE(zero.initFromRect(nullptr, rect));
  for (int k = 0; k < 24; ++k) EXPECT_EQ(zero.pixels[k], 0);
}

TEST(RasterClasses, CopyRectCopiesWithoutBlending) {
  std::mt19937 rng(8);
  Raster32 a, b, other;
  ASSERT_TRUE(a.init(6, 5));
  ASSERT_TRUE(b.initZeroed(6, 5, 32));  // another stride
  ASSERT_TRUE(other.init(5, 5));
  drawref::fillRandom(a, rng);
  const int32_t all[4] = {-3, -3, 100, 100};
  b.copyRect(&a, all);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(0, std::memcmp(a.rowAt(y), b.rowAt(y), 24));
  Raster32 c;
  ASSERT_TRUE(c.initZeroed(6, 5, 24));
  const int32_t part[4] = {2, 1, 4, 3};
  c.copyRect(&a, part);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool in = x >= 2 && x < 4 && y >= 1 && y < 3;
      static const uint8_t zero[4] = {0, 0, 0, 0};
      EXPECT_EQ(0, std::memcmp(c.rowAt(y) + x * 4, in ? a.rowAt(y) + x * 4 : zero, 4));
    }
  std::memset(other.pixels, 7, size_t(other.stride) * 5);
  other.copyRect(&a, all);  // sizes differ: nothing happens
  for (int k = 0; k < 100; ++k) EXPECT_EQ(other.pixels[k], 7);
}

// ---- BMP files ----

struct Bmp {
  std::vector<uint8_t> bytes;
};

Bmp saveBmp(const Raster& r, int32_t topDown, const std::string& path) {
  {
    FileStream fs(path.c_str(), 4);
    EXPECT_NE(fs.file, nullptr);
    r.saveBmp(fs, topDown);
  }
  Bmp b;
  EXPECT_TRUE(testsupport::readFile(path, b.bytes));
  return b;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// An independent reader: Python's struct module parses the headers and prints
// every pixel as the reader sees it (the palette's gray for 8 bits; blue,
// green, red for 32 bits), top row first.
std::string pythonPixels(const std::string& path) {
  const char* script = R"PY(
import struct, sys
d = open(sys.argv[1], 'rb').read()
assert d[:2] == b'BM'
size, off = struct.unpack_from('<I', d, 2)[0], struct.unpack_from('<I', d, 10)[0]
hs, w, h, planes, bpp, comp = struct.unpack_from('<IiiHHI', d, 14)
assert size == len(d) and hs == 40 and planes == 1 and comp == 0
rows = abs(h); row = ((w * bpp + 31) // 32) * 4
out = ['%d %d %d %d %d' % (w, h, bpp, off, size)]
for y in range(rows):
    fy = y if h < 0 else rows - 1 - y
    base = off + fy * row
    if bpp == 8:
        pal = [d[54 + 4 * k] for k in range(256)]
        out.append(' '.join(str(pal[d[base + x]]) for x in range(w)))
    else:
        out.append(' '.join('%d,%d,%d' % tuple(d[base + 4 * x: base + 4 * x + 3]) for x in range(w)))
print('\n'.join(out))
)PY";
  std::string out;
  const std::string py = haveTool("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  EXPECT_EQ(runCommand(py + " -c " + shellQuote(script) + " " + shellQuote(path), &out), 0);
  return out;
}

// What the reader should print for r written with topDown: rows appear in
// memory order when the height field is negative, reversed otherwise.
std::string expectedPixels(const Raster& r, int32_t topDown, size_t fileSize) {
  std::ostringstream s;
  const int bpp = r.bitsPerPixel;
  const int off = bpp == 8 ? 1078 : 54;
  s << r.width << ' ' << (topDown ? -r.height : r.height) << ' ' << bpp << ' ' << off << ' ' << fileSize;
  for (int y = 0; y < r.height; ++y) {
    const int my = topDown ? y : r.height - 1 - y;
    s << '\n';
    for (int x = 0; x < r.width; ++x) {
      if (x) s << ' ';
      const uint8_t* p = r.rowAt(my) + x * (bpp / 8);
      if (bpp == 8)
        s << 255 - p[0];
      else
        s << int(p[0]) << ',' << int(p[1]) << ',' << int(p[2]);
    }
  }
  s << '\n';
  return s.str();
}

TEST(RasterBmp, EightBitFilesHaveTheSizesAndPixelsReadersSee) {
  const std::string dir = testsupport::scratchDir();
  std::mt19937 rng(3);
  Raster8 r;
  ASSERT_TRUE(r.init(5, 3));
  drawref::fillRandom(r, rng);
  for (int32_t topDown : {0, 1}) {
    const std::string path = dir + "/r8_" + std::to_string(topDown) + ".bmp";
    const Bmp b = saveBmp(r, topDown, path);
    ASSERT_EQ(b.bytes.size(), 1102u);  // 1078 + 8 * 3
    EXPECT_EQ(le32(b.bytes, 2), 1102u);
    EXPECT_EQ(static_cast<int32_t>(le32(b.bytes, 22)), topDown ? -3 : 3);
    EXPECT_EQ(b.bytes[54 + 4 * 10], 245);  // inverted gray palette
    // Rows as they stand in memory, top row first, whatever topDown says.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(0, std::memcmp(&b.bytes[1078 + 8 * y], r.rowAt(y), 5));
    EXPECT_EQ(pythonPixels(path), expectedPixels(r, topDown, 1102));
  }
}

TEST(RasterBmp, ThirtyTwoBitFilesHaveTheSizesAndPixelsReadersSee) {
  const std::string dir = testsupport::scratchDir();
  std::mt19937 rng(4);
  Raster32 r;
  ASSERT_TRUE(r.init(3, 2));
  drawref::fillRandom(r, rng);
  for (int32_t topDown : {0, 1}) {
    const std::string path = dir + "/r32_" + std::to_string(topDown) + ".bmp";
    const Bmp b = saveBmp(r, topDown, path);
    ASSERT_EQ(b.bytes.size(), 78u);  // 54 + 12 * 2
    EXPECT_EQ(le32(b.bytes, 10), 54u);
    EXPECT_EQ(static_cast<int32_t>(le32(b.bytes, 22)), topDown ? -2 : 2);
    EXPECT_EQ(b.bytes[28], 32);
    EXPECT_EQ(0, std::memcmp(&b.bytes[54], r.pixels, 24));
    EXPECT_EQ(pythonPixels(path), expectedPixels(r, topDown, 78));
  }
}

// A view whose stride is not a multiple of 4 is written with the row size
// BMP readers expect.
TEST(RasterBmp, UnalignedStridesArePaddedForReaders) {
  const std::string dir = testsupport::scratchDir();
  uint8_t buffer[5 * 3];
  for (int k = 0; k < 15; ++k) buffer[k] = static_cast<uint8_t>(17 * k);
  Raster8View v(buffer, 5, 3, 5);
  const std::string path = dir + "/view.bmp";
  const Bmp b = saveBmp(v, 1, path);
  EXPECT_EQ(b.bytes.size(), 1078u + 8 * 3);
  EXPECT_EQ(pythonPixels(path), expectedPixels(v, 1, 1102));
  // The 16-bit raster has no BMP form: nothing is written.
  Raster16 g;
  ASSERT_TRUE(g.initZeroed(2, 2));
  EXPECT_TRUE(saveBmp(g, 0, dir + "/gray.bmp").bytes.empty());
  // No file: nothing happens.
  FileStream closed;
  v.saveBmp(closed, 0);
}

TEST(RasterBmp, ImageMagickReadsTheSamePixels) {
  if (!haveTool("identify") || !haveTool("convert")) GTEST_SKIP() << "ImageMagick not installed";
  const std::string dir = testsupport::scratchDir();
  std::mt19937 rng(6);
  Raster8 r8;
  Raster32 r32;
  ASSERT_TRUE(r8.init(7, 4));
  ASSERT_TRUE(r32.init(6, 5));
  drawref::fillRandom(r8, rng);
  drawref::fillRandom(r32, rng);
  for (int32_t topDown : {0, 1}) {
    for (const Raster* r : {static_cast<const Raster*>(&r8), static_cast<const Raster*>(&r32)}) {
      const std::string path = dir + "/im" + std::to_string(r->bitsPerPixel) + "_" + std::to_string(topDown) + ".bmp";
      saveBmp(*r, topDown, path);
      std::string size;
      ASSERT_EQ(runCommand("identify -format '%w %h' " + shellQuote(path), &size), 0);
      EXPECT_EQ(size, std::to_string(r->width) + " " + std::to_string(r->height));
      std::string raw;
      ASSERT_EQ(runCommand("convert " + shellQuote(path) + " -depth 8 rgb:- | od -An -v -tu1", &raw), 0);
      std::istringstream in(raw);
      // ImageMagick shows the image the right way up: row 0 is the raster's
      // top row when the height is negative, its bottom row otherwise.
      for (int y = 0; y < r->height; ++y) {
        const int my = topDown ? y : r->height - 1 - y;
        for (int x = 0; x < r->width; ++x) {
          int rgb[3];
          in >> rgb[0] >> rgb[1] >> rgb[2];
          const uint8_t* p = r->rowAt(my) + x * (r->bitsPerPixel / 8);
          if (r->bitsPerPixel == 8) {
            for (int k = 0; k < 3; ++k) ASSERT_EQ(rgb[k], 255 - p[0]) << x << "," << y;
          } else {
            ASSERT_EQ(rgb[0], p[2]);
            ASSERT_EQ(rgb[1], p[1]);
            ASSERT_EQ(rgb[2], p[0]);
          }
        }
      }
    }
  }
}

}  // namespace
