// Hand-made JBIG2 streams: page handling, composition, unknown data length,
// striped pages, and hostile sizes and counts that must fail cleanly.
#include <gtest/gtest.h>

#include <chrono>

#include "filters/jbig2/jbig2_filter.h"
#include "filters/jbig2/jbig2_segment.h"
#include "jbig2_test_util.h"

using namespace vex;

using namespace jbig2test;

namespace {

// MMR data for a 16 x 2 region whose rows are both 0x0F 0xF0: horizontal
// mode (white 4, black 8) and V0, then three V0 codes over that row.
const Bytes kMmrRows = {0x36, 0x2F, 0x80};

Bytes genericMmr(uint32_t number, int32_t x, int32_t y, uint8_t op = 0, uint32_t dataLength = 0xFFFFFFFEu) {
  return segment(number, 38, {}, 1, concat({regionInfo(16, 2, x, y, op), Bytes{0x01}, kMmrRows}), dataLength);
}

Bytes page(uint32_t w, uint32_t h, uint8_t flags = 0, uint16_t striping = 0) {
  return segment(0, 48, {}, 1, pageInfo(w, h, flags, striping));
}

// The first page, or an empty page when there is none.
Page firstPage(const Bytes& data, bool* ok = nullptr) {
  Jbig2Decoder d;
  bool r = d.decode(data.data(), (uint32_t)data.size(), nullptr, 0);
  if (ok) *ok = r;
  Jbig2Bitmap* b = d.takeFirstPage();
  Page p;
  if (b) p = pageOf(b);
  releaseJbig2Bitmap(b);
  return p;
}

int pixel(const Page& p, uint32_t x, uint32_t y) {
  return (p.rows[(size_t)y * strideOf(p.width) + x / 8] >> (7 - x % 8)) & 1;
}

std::string rowString(const Page& p, uint32_t y) {
  std::string s;
  for (uint32_t x = 0; x < p.width; x++) s += pixel(p, x, y) ? '#' : '.';
  return s;
}

}  // namespace

TEST(Jbig2Segments, ShortStreamsGiveNoOutput) {
  for (size_t n : {0, 1, 10}) {
    Bytes data(n, 0);
    uint8_t* copy = static_cast<uint8_t*>(memAlloc(n ? n : 1));
    std::memset(copy, 0, n ? n : 1);
    Jbig2Filter f(copy, (int32_t)n);
    EXPECT_EQ(f.decode(nullptr, 0), 0);
    uint8_t b;
    EXPECT_EQ(f.read(&b, 1), 0);
  }
}

TEST(Jbig2Segments, DefaultPixelPageReadsBlack) {
  Bytes data = page(20, 3, 0x04);
  uint8_t* copy = static_cast<uint8_t*>(memAlloc(data.size()));
  std::memcpy(copy, data.data(), data.size());
  Jbig2Filter f(copy, (int32_t)data.size());
  ASSERT_EQ(f.decode(nullptr, 0), 9);
  uint8_t out[16];
  ASSERT_EQ(f.read(out, 16), 9);
  // Inverted: black reads 0, and the bits past the width too.
  for (int i = 0; i < 9; i++) EXPECT_EQ(out[i], i % 3 == 2 ? 0x0F : 0x00) << i;
}

TEST(Jbig2Segments, RegionsAreComposedAndClipped) {
  struct Case {
    int32_t x, y;
    uint8_t op;
    uint8_t pageFlags;
    const char* row0;
    const char* row1;
  } cases[] = {
      {0, 0, 0, 0, "....########.............", "....########............."},
      {5, 1, 0, 0, ".........................", ".........########........"},
      {-6, -1, 0, 0, "######...................", "........................."},
      {20, 0, 0, 0, "........................#", "........................#"},
      {0x7FFFFFF0, 0, 0, 0, ".........................", "........................."},
      {-0x7FFFFFFF - 1, 0, 0, 0, ".........................", "........................."},
      {2, 0, 1, 0x04, "##....########....#######", "##....########....#######"},   // AND on black
      {2, 0, 2, 0x04, "######........###########", "######........###########"},   // XOR on black
      {2, 0, 3, 0, "..####........####.......", "..####........####......."},     // XNOR on white
      {2, 0, 4, 0x04, "##....########....#######", "##....########....#######"},   // REPLACE on black
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " op " + std::to_string(c.op));
    Page p = firstPage(concat({page(25, 2, c.pageFlags), genericMmr(1, c.x, c.y, c.op)}));
    ASSERT_EQ(p.width, 25u);
    EXPECT_EQ(rowString(p, 0), c.row0);
    EXPECT_EQ(rowString(p, 1), c.row1);
  }
}

TEST(Jbig2Segments, FirstOfTwoPagesIsOutput) {
  Bytes data = concat({page(16, 2), genericMmr(1, 0, 0), segment(2, 49, {}, 1, {}),
                       segment(3, 48, {}, 2, pageInfo(8, 8, 0x04)), segment(4, 49, {}, 2, {})});
  Jbig2Decoder d;
  ASSERT_TRUE(d.decode(data.data(), (uint32_t)data.size(), nullptr, 0));
  EXPECT_EQ(d.completedPageCount(), 2u);
  Jbig2Bitmap* b = d.takeFirstPage();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 16u);
  EXPECT_EQ(b->rows[0], 0x0F);
  releaseJbig2Bitmap(b);
}

// A last region whose data length is unknown (0xFFFFFFFF) takes the bytes
// that remain; a page without end-of-page is still output.
TEST(Jbig2Segments, LastRegionWithUnknownLength) {
  Page p = firstPage(concat({page(16, 2), genericMmr(1, 0, 0, 0, 0xFFFFFFFFu)}));
  ASSERT_EQ(p.height, 2u);
  EXPECT_EQ(rowString(p, 1), "....########....");
}

TEST(Jbig2Segments, LongReferredToCountIsBoundedByTheData) {
  // Long form: count 9, then 2 retention bytes, 9 one-byte numbers.
  Bytes seg = {0, 0, 0, 20, 0x00, 0xE0, 0, 0, 9, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 0, 0, 0, 0};
  SegmentCursor c = makeSegmentCursor(seg.data(), (uint32_t)seg.size());
  Jbig2Segment s;
  ASSERT_TRUE(parseSegmentHeader(&s, &c));
  EXPECT_EQ(s.referredCount, 9u);
  EXPECT_EQ(s.referred[8], 9u);
  EXPECT_EQ(s.headerLength, (uint32_t)seg.size());
  releaseSegmentResult(&s);
  // 2^29 - 1 referred-to segments announced in a few bytes: no header.
  Bytes huge = {0, 0, 0, 20, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  c = makeSegmentCursor(huge.data(), (uint32_t)huge.size());
  EXPECT_FALSE(parseSegmentHeader(&s, &c));
  bool ok = false;
  Page p = firstPage(concat({page(16, 2), huge}), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.height, 2u);
}

TEST(Jbig2Segments, HostileSizesFailCleanly) {
  auto start = std::chrono::steady_clock::now();
  bool ok = true;
  // Pages and regions whose bitmaps would pass the size cap.
  EXPECT_EQ(firstPage(page(0xFFFFFFFFu, 0xFFFFFFFEu), &ok).width, 0u);
  EXPECT_FALSE(ok);
  // Unknown height on a page that does not say it is striped: no rows yet,
  // and a region cannot grow it past the cap.
  EXPECT_EQ(firstPage(concat({page(0xFFFFFFFFu, 0xFFFFFFFFu), genericMmr(1, 0, 0)}), &ok).height, 0u);
  EXPECT_TRUE(ok);
  EXPECT_EQ(firstPage(page(100000, 100000), &ok).width, 0u);
  EXPECT_FALSE(ok);
  Bytes bigRegion = segment(1, 38, {}, 1, concat({regionInfo(0x7FFFFFFF, 0x7FFFFFFF, 0, 0), Bytes{0x01}, kMmrRows}));
  EXPECT_EQ(firstPage(concat({page(16, 2), bigRegion}), &ok).width, 0u);
  EXPECT_FALSE(ok);
  // A symbol dictionary announcing 2^32 - 1 new symbols stops decoding; the
  // page keeps what it has.
  Bytes sd = {0x00, 0x00, 3, 0xFF, 2, 0xFE, 0xFE, 0xFE};
  put32(&sd, 1);
  put32(&sd, 0xFFFFFFFFu);
  sd.insert(sd.end(), 16, 0x55);
  Page p = firstPage(concat({page(16, 2), genericMmr(1, 0, 0), segment(2, 0, {}, 1, sd)}), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(rowString(p, 0), "....########....");
  // Exporting more symbols than exist stops as well.
  sd.resize(8);
  put32(&sd, 5);
  put32(&sd, 1);
  sd.insert(sd.end(), 16, 0x55);
  p = firstPage(concat({page(16, 2), genericMmr(1, 0, 0), segment(2, 0, {}, 1, sd)}), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.height, 2u);
  // A tables segment whose range lengths read as 255 (fields past the data
  // are all ones) is refused without shifting by them.
  Bytes table = {0x70, 0, 0, 0, 0, 0, 0, 0, 100, 0xFF};
  p = firstPage(concat({page(16, 2), segment(2, 53, {}, 1, table), genericMmr(3, 0, 0)}), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(rowString(p, 0), "................");
  // A text region with 2^32 - 1 instances over garbage ends with the data.
  Bytes sd1 = {0x00, 0x00, 3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE};
  put32(&sd1, 1);
  put32(&sd1, 1);
  sd1.insert(sd1.end(), {0x00, 0x00, 0x00});
  Bytes tr = concat({regionInfo(64, 64, 0, 0), Bytes{0x00, 0x00}});
  put32(&tr, 0xFFFFFFFFu);
  tr.insert(tr.end(), 64, 0x3C);
  firstPage(concat({page(64, 64), segment(2, 0, {}, 1, sd1), segment(3, 6, {2}, 1, tr)}), &ok);
  // A refinement region with nothing to refine fails the stream.
  Bytes rr = concat({regionInfo(8, 8, 0, 0), Bytes{0x01}});
  rr.insert(rr.end(), 8, 0);
  firstPage(concat({page(16, 2), segment(2, 42, {1}, 1, rr)}), &ok);
  EXPECT_FALSE(ok);
  // A text region that names no dictionary has no symbol to place: its
  // first instance ends it, whatever count it announces.
  p = firstPage(concat({page(64, 64), segment(3, 6, {}, 1, tr)}), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(rowString(p, 0), std::string(64, '.'));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0);
}

// Text regions that name no symbol dictionary (real encoders write them
// with no instance, as blank regions that clear the page) decode as regions
// of their default pixel: the page and what follows them are kept, as
// jbig2dec keeps them.
TEST(Jbig2Segments, TextRegionsWithoutDictionaries) {
  struct Case {
    uint16_t flags;  // text region flags: bit 9 is the default pixel
    int32_t x;
    uint8_t op, pageFlags;
    bool generic;  // the MMR region ORed on afterwards
    const char* row;
  } cases[] = {
      {0x0000, 0, 4, 0x04, false, "........................."},   // blank REPLACE clears a black page
      {0x0000, 2, 4, 0x04, false, "##......................."},   // ... where it lies
      {0x0000, 0, 4, 0x04, true, "....########............."},    // then a region drawn over it
      {0x0200, 4, 0, 0x00, false, "....#####################"},   // default pixel 1, OR on white
      {0x0200, 4, 2, 0x04, false, "####....................."},   // default pixel 1, XOR on black
      {0x1800, 0, 4, 0x04, true, "....########............."},    // an SBDSOFFSET changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("flags ") + std::to_string(c.flags) + " x " + std::to_string(c.x) + " op " +
                 std::to_string(c.op));
    Bytes tr = concat({regionInfo(25, 2, c.x, 0, c.op), Bytes{(uint8_t)(c.flags >> 8), (uint8_t)c.flags}});
    put32(&tr, 0);                                // no instances
    tr.insert(tr.end(), {0x8F, 0xFF, 0xAC});      // arithmetic data
    Bytes data = concat({page(25, 2, c.pageFlags), segment(1, 7, {}, 1, tr)});
    if (c.generic) data = concat({data, genericMmr(2, 0, 0)});
    bool ok = false;
    Page p = firstPage(data, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(p.height, 2u);
    EXPECT_EQ(rowString(p, 0), c.row);
    EXPECT_EQ(rowString(p, 1), c.row);
  }
}

// A page of unknown height grows with its regions (never past them) and
// with end-of-stripe segments, within the size cap.
TEST(Jbig2Segments, StripedPageOfUnknownHeightGrows) {
  Bytes head = page(16, 0xFFFFFFFFu, 0, 0x8000 | 4);
  Page p = firstPage(concat({head, genericMmr(1, 0, 10)}));
  EXPECT_EQ(p.height, 12u);
  EXPECT_EQ(rowString(p, 11), "....########....");
  Bytes eos;
  put32(&eos, 19);
  p = firstPage(concat({head, genericMmr(1, 0, 2), segment(2, 50, {}, 1, eos)}));
  EXPECT_EQ(p.height, 20u);
  // A region far down cannot grow the page past the cap: it is dropped.
  p = firstPage(concat({head, genericMmr(1, 0, 0x7FFFFFF0)}));
  EXPECT_EQ(p.height, 4u);
  // A page whose height is known never grows.
  p = firstPage(concat({page(16, 4, 0, 0x8000 | 4), genericMmr(1, 0, 3)}));
  EXPECT_EQ(p.height, 4u);
  EXPECT_EQ(rowString(p, 3), "....########....");
}
