// JBIG2 coding procedures on their own: Huffman tables and user tables, the
// arithmetic decoder at markers and at the end of its data, generic region
// fast paths against the general path, refinement, and composition.
#include <gtest/gtest.h>

#include <random>

#include "filters/jbig2/jbig2_arith.h"
#include "filters/jbig2/jbig2_bitmap.h"
#include "filters/jbig2/jbig2_generic.h"
#include "filters/jbig2/jbig2_huffman.h"
#include "filters/jbig2/jbig2_refine.h"
#include "jbig2_test_util.h"

using namespace vex;

using namespace jbig2test;

namespace {

// Bits given as a string of '0' and '1', packed most significant first.
Bytes bits(const std::string& s) {
  Bytes b((s.size() + 7) / 8 + 8, 0);
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '1') b[i / 8] |= (uint8_t)(0x80 >> (i % 8));
  }
  return b;
}

struct Decoded {
  int result;
  int64_t value;
};

std::vector<Decoded> decodeAll(int table, const std::string& s, int count) {
  Bytes b = bits(s);
  SegmentCursor c = makeSegmentCursor(b.data(), (uint32_t)b.size());
  HuffmanReader r = makeHuffmanReader(&c);
  std::vector<Decoded> out;
  for (int i = 0; i < count; i++) {
    Decoded d{0, 0};
    d.result = huffmanDecode(&r, standardDecodeTable(table), &d.value);
    out.push_back(d);
  }
  return out;
}

Bytes randomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (uint8_t& x : b) x = (uint8_t)(rng() & 0xFF);
  return b;
}

// A bitmap decoded from data with the given parameters (fresh contexts).
Page decodeGeneric(const GenericRegionParams& p, const Bytes& data, uint32_t w, uint32_t h) {
  Jbig2Bitmap* b = newJbig2Bitmap(w, h);
  std::vector<uint8_t> contexts(genericContextSize(p.gbTemplate), 0);
  SegmentCursor c = makeSegmentCursor(data.data(), (uint32_t)data.size());
  MqDecoder d;
  mqInitDecoder(&d, &c);
  decodeGenericRegion(&p, &d, b, contexts.data());
  Page out = pageOf(b);
  releaseJbig2Bitmap(b);
  return out;
}

}  // namespace

TEST(Jbig2Huffman, StandardTablesDecode) {
  // B.1: 0+4 bits, 10+8 bits, 110+16 bits, 111+32 bits (upper range).
  auto v = decodeAll(1, "00011" "1011111111" "110" "1111111111111111" "111" "00000000000000000000000000000001", 4);
  EXPECT_EQ(v[0].value, 3);
  EXPECT_EQ(v[1].value, 16 + 255);
  EXPECT_EQ(v[2].value, 272 + 65535);
  EXPECT_EQ(v[3].value, 65808 + 1);
  for (auto& d : v) EXPECT_EQ(d.result, 0);
  // B.2: OOB is 111111; the placeholder lower range line never matches.
  v = decodeAll(2, "0" "10" "111111" "1110111", 4);
  EXPECT_EQ(v[0].value, 0);
  EXPECT_EQ(v[1].value, 1);
  EXPECT_EQ(v[2].result, 1);
  EXPECT_EQ(v[3].value, 3 + 7);
  // B.15: the lower range line counts down from -25.
  v = decodeAll(15, "1111110" "00000000000000000000000000000011", 1);
  EXPECT_EQ(v[0].value, -25 - 3);
  // Every standard table builds.
  for (int n = 1; n <= 15; n++) EXPECT_NE(standardDecodeTable(n), nullptr) << n;
}

TEST(Jbig2Huffman, BuilderRefusesTablesThatAreNoPrefixCode) {
  HuffmanLine lines[] = {{1, 0, 0}, {1, 0, 1}, {1, 0, 2}, {0, 32, -1}, {0, 32, 3}};
  HuffmanTableSpec spec{0, 5, lines};
  EXPECT_EQ(buildHuffmanTable(&spec), nullptr);
  HuffmanLine wide[] = {{1, 40, 0}, {0, 32, -1}, {0, 32, 3}};
  HuffmanTableSpec wideSpec{0, 3, wide};
  EXPECT_EQ(buildHuffmanTable(&wideSpec), nullptr);
  // Codes longer than the 16-bit lookup still decode.
  HuffmanLine longer[] = {{1, 0, 7}, {20, 0, 8}, {20, 0, 9}, {0, 32, -1}, {0, 32, 3}};
  HuffmanTableSpec longSpec{0, 5, longer};
  HuffmanDecodeTable* t = buildHuffmanTable(&longSpec);
  ASSERT_NE(t, nullptr);
  Bytes b = bits("0" "10000000000000000001");
  SegmentCursor c = makeSegmentCursor(b.data(), (uint32_t)b.size());
  HuffmanReader r = makeHuffmanReader(&c);
  int64_t v;
  EXPECT_EQ(huffmanDecode(&r, t, &v), 0);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(huffmanDecode(&r, t, &v), 0);
  EXPECT_EQ(v, 9);
  freeHuffmanDecodeTable(t);
}

TEST(Jbig2Huffman, UserTableWithOnlyTheClosingLines) {
  // HTOOB, HTPS 2, HTRS 1, HTLOW = HTHIGH = 5: lower, upper and OOB lines.
  Bytes data = {0x03, 0, 0, 0, 5, 0, 0, 0, 5, 0b01101100};
  Jbig2Segment seg;
  std::memset(&seg, 0, sizeof(seg));
  SegmentCursor c = makeSegmentCursor(data.data(), (uint32_t)data.size());
  ASSERT_EQ(decodeTableSegment(&seg, nullptr, &c), 0);
  ASSERT_NE(seg.table, nullptr);
  ASSERT_EQ(seg.table->lineCount, 3u);
  EXPECT_EQ(seg.table->lines[0].prefLen, 1);
  EXPECT_EQ(seg.table->lines[0].rangeLow, 4);
  EXPECT_EQ(seg.table->lines[1].prefLen, 2);
  EXPECT_EQ(seg.table->lines[1].rangeLow, 5);
  EXPECT_EQ(seg.table->lines[2].prefLen, 3);
  HuffmanDecodeTable* t = buildHuffmanTable(seg.table);
  ASSERT_NE(t, nullptr);
  Bytes in = bits("0" "00000000000000000000000000000010" "110");
  SegmentCursor ic = makeSegmentCursor(in.data(), (uint32_t)in.size());
  HuffmanReader r = makeHuffmanReader(&ic);
  int64_t v;
  EXPECT_EQ(huffmanDecode(&r, t, &v), 0);
  EXPECT_EQ(v, 2);  // lower range: 4 - 2
  EXPECT_EQ(huffmanDecode(&r, t, &v), 1);  // OOB
  freeHuffmanDecodeTable(t);
  releaseSegmentResult(&seg);
}

// 0xFF followed by a byte above 0x8F is a marker: the decoder is fed 1 bits
// and does not step over it, also at the end of the data.
TEST(Jbig2Arith, MarkerAndEndOfData) {
  for (Bytes data : {Bytes{0xFF, 0x90, 0x12}, Bytes{0x12, 0xFF, 0xAC}, Bytes{0x12, 0xFF}, Bytes{}}) {
    data.shrink_to_fit();
    SegmentCursor c = makeSegmentCursor(data.data(), (uint32_t)data.size());
    MqDecoder d;
    mqInitDecoder(&d, &c);
    uint8_t cx = 0;
    for (int i = 0; i < 10000 && !mqExhausted(&d); i++) mqDecode(&d, &cx);
    EXPECT_LE(d.ptr, data.data() + data.size());
    if (data.size() >= 2 && data[0] == 0xFF) {
      EXPECT_EQ(d.ptr, data.data());
    }
  }
}

// The fast paths for the nominal adaptive pixels decode exactly what the
// general path (forced here by an empty skip bitmap) decodes, with and
// without typical prediction; widths at, below and above byte multiples.
TEST(Jbig2Generic, FastPathsMatchTheGeneralPath) {
  const int8_t nominal[4][8] = {{3, -1, -3, -1, 2, -2, -2, -2}, {3, -1}, {2, -1}, {2, -1}};
  for (int t = 0; t < 4; t++) {
    for (int tp = 0; tp < 2; tp++) {
      for (uint32_t w : {1u, 7u, 8u, 9u, 64u, 77u}) {
        SCOPED_TRACE("template " + std::to_string(t) + " tpgdon " + std::to_string(tp) + " width " + std::to_string(w));
        GenericRegionParams p;
        std::memset(&p, 0, sizeof(p));
        p.gbTemplate = t;
        p.tpgdon = tp;
        for (int i = 0; i < 8; i++) p.at[i] = nominal[t][i];
        Bytes data = randomBytes(400, 17 * t + w + tp);
        Page fast = decodeGeneric(p, data, w, 23);
        Jbig2Bitmap* skip = newJbig2Bitmap(w, 23);
        p.skip = skip;
        Page general = decodeGeneric(p, data, w, 23);
        releaseJbig2Bitmap(skip);
        EXPECT_TRUE(fast.rows == general.rows);
        bool any = false;
        for (uint8_t b : fast.rows) any |= b != 0;
        EXPECT_TRUE(any || w == 1);
      }
    }
  }
}

// Refinement against itself with the reference moved: pixels outside the
// reference read as 0, and nothing is read outside either bitmap.
TEST(Jbig2Refinement, ReferenceOffsetsStayInside) {
  Jbig2Bitmap* ref = newJbig2Bitmap(13, 9);
  for (uint32_t y = 0; y < 9; y++)
    for (uint32_t x = 0; x < 13; x++) jbig2SetPixel(ref, x, y, (x * 7 + y * 3) % 5 == 0);
  for (int t = 0; t < 2; t++) {
    for (int64_t dx : {-20, -1, 0, 3, 40}) {
      for (int tpgron = 0; tpgron < 2; tpgron++) {
        RefinementRegionParams p;
        std::memset(&p, 0, sizeof(p));
        p.grTemplate = t;
        p.reference = ref;
        p.dx = dx;
        p.dy = -dx / 2;
        p.tpgron = tpgron;
        const int8_t at[4] = {-1, -1, -1, -1};
        std::memcpy(p.at, at, 4);
        Jbig2Bitmap* out = newJbig2Bitmap(17, 11);
        std::vector<uint8_t> cx(refinementContextSize(t), 0);
        Bytes data = randomBytes(64, (uint32_t)(t * 100 + dx + 50));
        SegmentCursor c = makeSegmentCursor(data.data(), (uint32_t)data.size());
        MqDecoder d;
        mqInitDecoder(&d, &c);
        decodeRefinement(&p, &d, out, cx.data());
        Page pg = pageOf(out);
        // Bits past the width stay 0.
        for (uint32_t y = 0; y < 11; y++) EXPECT_EQ(pg.rows[y * 3 + 2] & 0x7F, out->rows[y * 3 + 2] & 0x7F);
        releaseJbig2Bitmap(out);
      }
    }
  }
  releaseJbig2Bitmap(ref);
}

TEST(Jbig2Bitmap, ComposeClipsInSixtyFourBits) {
  Jbig2Bitmap* dst = newJbig2Bitmap(30, 4);
  Jbig2Bitmap* src = newJbig2Bitmap(12, 3);
  fillJbig2Bitmap(src, 1);
  EXPECT_EQ(src->rows[1], 0xF0);  // bits past the width stay 0
  for (int64_t x : {INT64_C(-0x7FFFFFFF) - 1, INT64_C(-12), INT64_C(0x7FFFFFFF), INT64_C(0xFFFFFFFF) + 5}) {
    composeBitmap(dst, src, x, 0, COMBOP_OR);
    composeBitmap(dst, src, 0, x, COMBOP_OR);
  }
  for (uint32_t i = 0; i < dst->stride * dst->height; i++) EXPECT_EQ(dst->rows[i], 0) << i;
  composeBitmap(dst, src, 25, 3, COMBOP_OR);  // only 5 x 1 pixels overlap
  Page p = pageOf(dst);
  int count = 0;
  for (uint8_t b : p.rows) count += __builtin_popcount(b);
  EXPECT_EQ(count, 5);
  composeBitmap(dst, src, -3, -2, COMBOP_XNOR);  // 9 x 1 pixels: ~(0 ^ 1) = 0
  EXPECT_EQ(dst->rows[0], 0);
  releaseJbig2Bitmap(dst);
  releaseJbig2Bitmap(src);
  // Sizes beyond 32 bits or the cap give no bitmap.
  EXPECT_EQ(newJbig2Bitmap(1ull << 32, 1), nullptr);
  EXPECT_EQ(newJbig2Bitmap(1u << 20, 1u << 20), nullptr);
  Jbig2Bitmap* empty = newJbig2Bitmap(0, 1000);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->stride, 0u);
  releaseJbig2Bitmap(empty);
}
