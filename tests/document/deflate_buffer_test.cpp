/*
 * Checks deflateBuffer by inflating its output with zlib itself and comparing the bytes with the
 * input, and checks that a negative length is refused.
 */
#include "document/create/deflate_buffer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "base/mem.h"

using namespace vex;

namespace {

std::vector<uint8_t> inflateAll(const uint8_t* data, int64_t length) {
  std::vector<uint8_t> out;
  z_stream zs{};
  EXPECT_EQ(inflateInit(&zs), Z_OK);
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = static_cast<uInt>(length);
  uint8_t buf[65536];
  int rc;
  // Z_OK means more output may follow, so a result larger than buf takes several passes. Truncated
  // or corrupt data ends the loop with another code, which the check below reports.
  do {
    zs.next_out = buf;
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.insert(out.end(), buf, buf + (sizeof buf - zs.avail_out));
  } while (rc == Z_OK);
  EXPECT_EQ(rc, Z_STREAM_END);
  inflateEnd(&zs);
  return out;
}

TEST(DeflateBuffer, RoundTripsTextNoiseAndEmpty) {
  std::mt19937 rng(7);
  // Size 0 must still yield a complete zlib stream, and 70000 exceeds the 65536-byte buffer of
  // inflateAll.
  for (size_t size : {size_t(0), size_t(1), size_t(100), size_t(70000), size_t(3 << 20)}) {
    for (int noisy = 0; noisy < 2; ++noisy) {
      std::vector<uint8_t> in(size);
      // The fixed seed repeats the same noise each run; the text has 17 characters, so i % 17
      // never reaches its terminator.
      for (size_t i = 0; i < size; ++i) in[i] = noisy ? static_cast<uint8_t>(rng()) : "q 1 0 0 1 0 0 cm\n"[i % 17];
      int64_t outLen = -1;
      uint8_t* out = deflateBuffer(in.data(), static_cast<int64_t>(in.size()), &outLen);
      ASSERT_NE(out, nullptr) << size;
      ASSERT_GT(outLen, 0);
      EXPECT_EQ(out[outLen], 0);  // the uncounted zero byte
      // zlib header: deflate, 14-bit window.
      EXPECT_EQ(out[0], 0x68);
      EXPECT_EQ(inflateAll(out, outLen), in) << size;
      memFree(out);
    }
  }
}

TEST(DeflateBuffer, RefusesNegativeLength) {
  // Starts nonzero so that the final check proves the refusal wrote it.
  int64_t outLen = 5;
  EXPECT_EQ(deflateBuffer(nullptr, -1, &outLen), nullptr);
  EXPECT_EQ(outLen, 0);
}

}  // namespace
