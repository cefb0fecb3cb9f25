// LZW decoding: TIFF strips coded by libtiff (with and without horizontal
// prediction, 8 and 16 bits) against the uncoded strips, and hand-built code
// streams for the corner cases of the code table.
#include <gtest/gtest.h>

#include <random>

#include "filter_test_util.h"
#include "filters/lzw_filter.h"
#include "test_support.h"

using namespace vex;

using namespace filtertest;

namespace {

// Writes codes most significant bit first.
struct BitWriter {
  Bytes out;
  uint64_t acc = 0;
  int bits = 0;
  void put(uint32_t code, int width) {
    acc = (acc << width) | code;
    bits += width;
    while (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  Bytes finish() {
    if (bits) out.push_back(static_cast<uint8_t>(acc << (8 - bits)));
    bits = 0;
    return out;
  }
};

// Every byte as its own literal code, with the code width the decoder will
// use (it adds a table entry per code, resets a full table by itself).
Bytes literalCodes(const Bytes& data, int early, bool endCode = true) {
  BitWriter w;
  int next = 258, width = 9;
  bool first = true;
  w.put(256, 9);
  for (uint8_t b : data) {
    w.put(b, width);
    if (next > 4096) {
      next = 258;
      width = 9;
      first = true;
    }
    if (first)
      first = false;
    else
      ++next;
    if (next + early == 512) width = 10;
    if (next + early == 1024) width = 11;
    if (next + early == 2048) width = 12;
  }
  if (endCode) w.put(257, width);
  return w.finish();
}

Bytes decodeLzw(const Bytes& coded, int early, int predictor = 1, int columns = 1, int colors = 1, int bpc = 8) {
  LzwFilter f(memCopy(coded), static_cast<int32_t>(coded.size()), 0);
  f.init(predictor, columns, colors, bpc, early);
  return drain(&f, 777);
}

Bytes randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng() % 7 == 0 ? rng() : 'a' + rng() % 3);
  return b;
}

}  // namespace

TEST(Lzw, LiteralCodesAcrossWidthChangesAndAFullTable) {
  // 5000 literal codes cross 9 -> 12 bits and fill the table without a clear
  // code; the decoder continues with a fresh table.
  Bytes data = randomBytes(5000, 7);
  for (int early : {0, 1}) {
    EXPECT_EQ(decodeLzw(literalCodes(data, early), early), data) << "EarlyChange " << early;
  }
  // Decoding with the other EarlyChange goes wrong once the widths differ.
  EXPECT_NE(decodeLzw(literalCodes(data, 0), 1), data);
}

TEST(Lzw, KwKwKAndItsCaseRightAfterAClear) {
  BitWriter w;
  w.put(256, 9);
  w.put('a', 9);
  w.put(258, 9);  // not yet in the table: "a" + "a"
  w.put(257, 9);
  EXPECT_EQ(decodeLzw(w.finish(), 1), fromString("aaa"));

  // Right after a clear code there is no previous string: the data ends.
  BitWriter c;
  c.put(256, 9);
  c.put(258, 9);
  c.put('b', 9);
  c.put(257, 9);
  EXPECT_EQ(decodeLzw(c.finish(), 1), Bytes());

  // The same after some data: what was decoded before stands.
  BitWriter d;
  d.put(256, 9);
  d.put('x', 9);
  d.put(256, 9);
  d.put(258, 9);
  d.put(257, 9);
  EXPECT_EQ(decodeLzw(d.finish(), 1), fromString("x"));
}

TEST(Lzw, EndCasesOfTheCodeStream) {
  // A code above the next free code ends the data.
  BitWriter w;
  w.put(256, 9);
  w.put('q', 9);
  w.put(300, 9);
  w.put('r', 9);
  w.put(257, 9);
  EXPECT_EQ(decodeLzw(w.finish(), 1), fromString("q"));

  // The last code ending in the last input byte is not decoded.
  BitWriter e;
  for (uint32_t c : {256u, 'A' + 0u, 'B' + 0u, 'C' + 0u, 'D' + 0u, 'E' + 0u, 'F' + 0u, 'G' + 0u}) e.put(c, 9);
  Bytes coded = e.finish();  // 8 codes of 9 bits: exactly 9 bytes
  ASSERT_EQ(coded.size(), 9u);
  EXPECT_EQ(decodeLzw(coded, 1), fromString("ABCDEF"));

  // Empty and cut input.
  EXPECT_EQ(decodeLzw(Bytes(), 1), Bytes());
  Bytes lit = literalCodes(randomBytes(300, 3), 1);
  for (size_t cut = 0; cut < lit.size(); cut += 37) {
    Bytes part(lit.begin(), lit.begin() + static_cast<long>(cut));
    EXPECT_LE(decodeLzw(part, 1).size(), 300u);
  }
}

// TIFF strips: libtiff's LZW is the PDF code with EarlyChange 1.
TEST(Lzw, TiffStripsMatchUncodedStrips) {
  if (!testsupport::haveTool("tiffcp")) GTEST_SKIP() << "tiffcp missing";
  std::string dir = testsupport::scratchDir();
  int compared = 0;
  for (const char* name : {"tiff_gray8", "tiff_rgb8", "tiff_gray16", "tiff_rgb16"}) {
    std::string src = testsupport::fixturePath(std::string("filters/") + name + ".tif");
    std::string plain = dir + "/" + name + "_none.tif";
    ASSERT_EQ(testsupport::runCommand("tiffcp -B -c none -r 7 " + src + " " + plain), 0);
    TiffImage ref;
    ASSERT_TRUE(readTiff(plain, ref));
    for (const char* mode : {"lzw", "lzw:2"}) {
      std::string coded = dir + "/" + name + "_" + (mode[3] ? "lzw2" : "lzw") + ".tif";
      ASSERT_EQ(testsupport::runCommand(std::string("tiffcp -B -r 7 -c ") + mode + " " + src + " " + coded), 0);
      TiffImage img;
      ASSERT_TRUE(readTiff(coded, img));
      ASSERT_EQ(img.compression, 5u);
      ASSERT_EQ(img.strips.size(), ref.strips.size());
      for (size_t s = 0; s < img.strips.size(); ++s) {
        Bytes out = decodeLzw(img.strips[s], 1, img.predictor == 2 ? 2 : 1, static_cast<int>(img.width),
                              static_cast<int>(img.samplesPerPixel), static_cast<int>(img.bitsPerSample));
        ASSERT_EQ(out, ref.strips[s]) << name << " " << mode << " strip " << s;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 8);
}
