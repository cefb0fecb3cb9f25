#include "base/mem.h"
#include "base/words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace vex;

// The allocation-failure cases below need the sanitizer's allocator to return
// null like the C allocator instead of aborting.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

TEST(Mem, WrappersFollowTheCAllocator) {
  char* p = static_cast<char*>(memRealloc(nullptr, 16));  // null block: allocates
  ASSERT_NE(p, nullptr);
  memcpy(p, "0123456789abcdef", 16);
  p = static_cast<char*>(memRealloc(p, 4096));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(memcmp(p, "0123456789abcdef", 16), 0);
  memFree(p);
  memFree(nullptr);

  auto* z = static_cast<uint8_t*>(memCalloc(100, 3));
  ASSERT_NE(z, nullptr);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(z[i], 0);
  memFree(z);
  // A count * size product that does not fit is refused, not wrapped.
  EXPECT_EQ(memCalloc(SIZE_MAX / 2, 4), nullptr);
  // A failed resize leaves the old block valid.
  void* keep = memAlloc(8);
  ASSERT_NE(keep, nullptr);
  EXPECT_EQ(memRealloc(keep, SIZE_MAX - 64), nullptr);
  memset(keep, 1, 8);
  memFree(keep);
}

// Blocks of 1 MiB and more (page rasters, group buffers) start on a 2 MiB
// boundary, so the system can back them with large pages; they are used and
// released as any other block, zeroed where asked, kept through a resize.
TEST(Mem, LargeBlocksStartOnALargePage) {
  constexpr uintptr_t kLarge = uintptr_t(2) << 20;
  for (size_t size : {size_t(1) << 20, (size_t(3) << 20) + 5, size_t(1275) * 1650 * 4}) {
    auto* a = static_cast<uint8_t*>(memAlloc(size));
    ASSERT_NE(a, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % kLarge, 0u) << size;
    a[0] = 1, a[size - 1] = 2;
    auto* z = static_cast<uint8_t*>(memCalloc(size / 4, 4));
    ASSERT_NE(z, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(z) % kLarge, 0u) << size;
    for (size_t i = 0; i < size / 4 * 4; i += 4093) ASSERT_EQ(z[i], 0) << size << " at " << i;
    ASSERT_EQ(z[size / 4 * 4 - 1], 0);
    a = static_cast<uint8_t*>(memRealloc(a, size * 2));
    ASSERT_NE(a, nullptr) << size;
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[size - 1], 2);
    memFree(a);
    memFree(z);
  }
  // A small block grown past the bound keeps what it held.
  auto* s = static_cast<char*>(memAlloc(10));
  ASSERT_NE(s, nullptr);
  memcpy(s, "012345678", 10);
  s = static_cast<char*>(memRealloc(s, size_t(5) << 20));
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "012345678");
  memFree(s);
  // Sizes near the top of the address space are refused, not rounded round.
  EXPECT_EQ(memAlloc(SIZE_MAX - 100), nullptr);
  EXPECT_EQ(memCalloc(1, SIZE_MAX - 100), nullptr);
}

// Every routine over lengths around its 8-word blocks, checked word by word;
// the guard words after the range must stay untouched.
TEST(Words, AllRoutinesOverBlockAndTailLengths) {
  for (int32_t n : {-3, 0, 1, 7, 8, 9, 15, 16, 17, 100}) {
    const int32_t m = n > 0 ? n : 0;
    std::vector<uint32_t> src(m + 2), dst(m + 2, 0xA5A5A5A5u);
    for (int32_t i = 0; i < m + 2; ++i) src[i] = 0x01020304u * (i + 1) + 0xF0000000u;

    copyWords(dst.data(), src.data(), n);
    for (int32_t i = 0; i < m; ++i) ASSERT_EQ(dst[i], src[i]);
    ASSERT_EQ(dst[m], 0xA5A5A5A5u);

    fillWords(dst.data(), 0x12345678u, n);
    for (int32_t i = 0; i < m; ++i) ASSERT_EQ(dst[i], 0x12345678u);
    ASSERT_EQ(dst[m], 0xA5A5A5A5u);

    xorWords(dst.data(), 0xFFFF0000u, n);
    for (int32_t i = 0; i < m; ++i) ASSERT_EQ(dst[i], 0xEDCB5678u);
    ASSERT_EQ(dst[m], 0xA5A5A5A5u);

    scaleWords(dst.data(), src.data(), 0x10001u, n);
    for (int32_t i = 0; i < m; ++i) ASSERT_EQ(dst[i], static_cast<uint32_t>(uint64_t{src[i]} * 0x10001u));
    ASSERT_EQ(dst[m], 0xA5A5A5A5u);

    std::vector<uint8_t> bytes(m + 1, 0xEE);
    packWordsToBytes(bytes.data(), src.data(), n);
    for (int32_t i = 0; i < m; ++i) ASSERT_EQ(bytes[i], src[i] & 0xFF);
    ASSERT_EQ(bytes[m], 0xEE);
  }
}

}  // namespace
