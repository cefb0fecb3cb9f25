// Cross-reference output past the 32-bit range: offsets of files over 4 GiB
// in 5-byte stream fields and 64-bit Prev values, and the classic table's
// refusal of offsets its ten digits cannot hold.
#include "writer/xref_output.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "base/io_stream.h"
#include "base/mem.h"
#include "writer/xref_rows.h"

using namespace vex;

namespace {

std::string text(GrowableMemoryStream* s) { return std::string(reinterpret_cast<char*>(s->data), s->end); }

TEST(XrefOutput, ClassicTableHoldsTenDigitsAndRefusesMore) {
  XrefRun run = {7, 2};
  const int32_t gens[2] = {0, 3};
  TrailerValues t;
  t.size = 9;
  t.prev = 6000000000LL;  // past 4 GiB: written whole
  {
    const int64_t offsets[2] = {4294967296LL, kMaxClassicOffset};
    GrowableMemoryStream out;
    OutputSink sink(&out);
    ASSERT_TRUE(writeClassicXref(&sink, &run, 1, offsets, gens, t));
    EXPECT_EQ(text(&out), "xref\r\n7 2\r\n4294967296 00000 n\r\n9999999999 00003 n\r\ntrailer\r\n<</Prev 6000000000/Size 9>>");
  }
  {
    const int64_t offsets[2] = {16, kMaxClassicOffset + 1};
    GrowableMemoryStream out;
    OutputSink sink(&out);
    EXPECT_FALSE(writeClassicXref(&sink, &run, 1, offsets, gens, t));
    EXPECT_EQ(out.end, 0u);
  }
}

TEST(XrefOutput, StreamRowsCarryWideOffsets) {
  XrefRowPacker rows;
  ASSERT_TRUE(rows.begin(5, 2));
  // Enough rows to pass through the staging buffer several times.
  for (uint64_t i = 0; i < 3000; i++) ASSERT_TRUE(rows.add(i % 2 ? 2 : 1, 0x123456789AULL + i, i));
  int64_t length = 0;
  uint8_t* packed = rows.finish(&length);
  ASSERT_NE(packed, nullptr);
  std::vector<uint8_t> raw(3000 * 8);
  uLongf n = static_cast<uLongf>(raw.size());
  ASSERT_EQ(uncompress(raw.data(), &n, packed, static_cast<uLong>(length)), Z_OK);
  memFree(packed);
  ASSERT_EQ(n, raw.size());
  for (uint64_t i = 0; i < 3000; i++) {
    const uint8_t* r = &raw[i * 8];
    uint64_t second = 0;
    for (int k = 1; k <= 5; k++) second = (second << 8) | r[k];
    EXPECT_EQ(r[0], i % 2 ? 2 : 1);
    EXPECT_EQ(second, 0x123456789AULL + i);
    EXPECT_EQ((r[6] << 8) | r[7], static_cast<int>(i));
  }
}

}  // namespace
