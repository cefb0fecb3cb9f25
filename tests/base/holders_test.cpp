// Holders of the engine: blocks, growable arrays and PDF values free what
// they own on every path, growth failures leave the holder as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/grow_array.h"
#include "base/mem_block.h"
#include "base/pdf_value.h"
#include "base/status.h"

using namespace vex;

namespace {

TEST(MemBlock, AllocatesResizesAndReleases) {
  MemBlock<int32_t> b;
  ASSERT_TRUE(b.allocate(4));
  for (int i = 0; i < 4; ++i) b[i] = i * 3;
  ASSERT_TRUE(b.resize(1000));
  EXPECT_EQ(b[3], 9);
  MemBlock<int32_t> moved = std::move(b);
  EXPECT_FALSE(b);
  EXPECT_EQ(moved[2], 6);
  int32_t* raw = moved.release();
  EXPECT_FALSE(moved);
  memFree(raw);
}

TEST(MemBlock, RefusesOverflowingCounts) {
  MemBlock<uint64_t> b;
  EXPECT_FALSE(b.allocate(SIZE_MAX / 4));
  EXPECT_FALSE(b);
  ASSERT_TRUE(b.allocateZeroed(16));
  EXPECT_EQ(b[15], 0u);
  EXPECT_FALSE(b.resize(SIZE_MAX / 2));
  EXPECT_TRUE(b);  // the old block stays
}

TEST(GrowArray, AppendsInsertsAndRemovesOwningItems) {
  GrowArray<std::string> a;
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(a.append(std::to_string(i)));
  EXPECT_EQ(a.size(), 100);
  ASSERT_TRUE(a.insertAt(0, std::string("first")));
  ASSERT_TRUE(a.insertAt(1000, std::string("last")));
  EXPECT_EQ(a[0], "first");
  EXPECT_EQ(a[1], "0");
  EXPECT_EQ(a[a.size() - 1], "last");
  a.removeAt(0);
  a.removeAt(-1);
  a.removeAt(a.size());
  EXPECT_EQ(a[0], "0");
  a.truncate(10);
  EXPECT_EQ(a.size(), 10);
  GrowArray<std::string> b = std::move(a);
  EXPECT_EQ(a.size(), 0);
  EXPECT_EQ(b[9], "9");
}

TEST(GrowArray, ReserveRefusesImpossibleSizes) {
  GrowArray<int64_t> a;
  ASSERT_TRUE(a.append(7));
  EXPECT_FALSE(a.reserve(int64_t{INT32_MAX} + 1));
  EXPECT_EQ(a.size(), 1);
  EXPECT_EQ(a[0], 7);
}

// Every byte past the items reads as zero, whatever the array went through:
// code over raw blocks (and the value model's arrays) relies on it.
struct Slot {
  int64_t a;
  int32_t b;
  uint8_t c;
};
static bool spareRoomIsZero(const GrowArray<Slot>& arr) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(arr.data());
  const size_t from = static_cast<size_t>(arr.size()) * sizeof(Slot);
  const size_t to = static_cast<size_t>(arr.capacity()) * sizeof(Slot);
  for (size_t i = from; i < to; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

TEST(GrowArray, SpareRoomStaysZeroed) {
  struct Case {
    const char* what;
    void (*shrink)(GrowArray<Slot>&);
    int32_t left;
  };
  const Case cases[] = {
      {"pop back", [](GrowArray<Slot>& a) { a.popBack(); }, 19},
      {"remove first", [](GrowArray<Slot>& a) { a.removeAt(0); }, 19},
      {"remove middle twice", [](GrowArray<Slot>& a) { a.removeAt(7); a.removeAt(7); }, 18},
      {"truncate", [](GrowArray<Slot>& a) { a.truncate(3); }, 3},
      {"truncate to none", [](GrowArray<Slot>& a) { a.truncate(0); }, 0},
      {"pop all", [](GrowArray<Slot>& a) { while (!a.empty()) a.popBack(); }, 0},
      {"reserve more", [](GrowArray<Slot>& a) { ASSERT_TRUE(a.reserve(1000)); }, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GrowArray<Slot> a;
    for (int32_t i = 0; i < 20; ++i) ASSERT_TRUE(a.append(Slot{-1, -1, 0xFF}));
    EXPECT_TRUE(spareRoomIsZero(a));
    c.shrink(a);
    EXPECT_EQ(a.size(), c.left);
    EXPECT_TRUE(spareRoomIsZero(a));
    // Refilled slots hold what was put there, not what was removed.
    ASSERT_TRUE(a.append(Slot{5, 6, 7}));
    EXPECT_EQ(a.back().a, 5);
    EXPECT_TRUE(spareRoomIsZero(a));
    for (int32_t i = 0; i + 1 < a.size(); ++i) EXPECT_EQ(a[i].a, -1);
  }
}

// appendRange from every fill state: empty, room left, exactly full; the
// items land after the old ones, the room past them stays zeroed, and a
// negative count changes nothing.
TEST(GrowArray, AppendRangeKeepsItemsAndZeroedRoom) {
  const Slot src[5] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}};
  for (int32_t before : {0, 3, 8}) {
    for (int32_t n : {0, 1, 5}) {
      SCOPED_TRACE(testing::Message() << before << " then " << n);
      GrowArray<Slot> a;
      for (int32_t i = 0; i < before; ++i) ASSERT_TRUE(a.append(Slot{-1, -1, 0xFF}));
      ASSERT_TRUE(a.appendRange(src, n));
      ASSERT_EQ(a.size(), before + n);
      for (int32_t i = 0; i < before; ++i) EXPECT_EQ(a[i].a, -1);
      for (int32_t i = 0; i < n; ++i) EXPECT_EQ(a[before + i].a, src[i].a);
      EXPECT_TRUE(spareRoomIsZero(a));
      EXPECT_FALSE(a.appendRange(src, -1));
      EXPECT_EQ(a.size(), before + n);
    }
  }
}

TEST(GrowArray, ReleaseHandsOverTheBlockWithZeroedRoom) {
  GrowArray<uint8_t> text;
  for (char c : std::string("name")) ASSERT_TRUE(text.append(static_cast<uint8_t>(c)));
  ASSERT_TRUE(text.reserve(text.size() + 1));
  uint8_t* block = text.release();
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(block), "name");  // the zeroed room ends it
  EXPECT_EQ(text.size(), 0);
  EXPECT_EQ(text.capacity(), 0);
  EXPECT_EQ(text.data(), nullptr);
  ASSERT_TRUE(text.append(1));  // usable again, a block of its own
  EXPECT_NE(text.data(), block);
  memFree(block);
}

TEST(PdfValue, ClearsOnScopeExitAndMovesOwnership) {
  PdfValue outer;
  {
    PdfValue v;
    PdfArray* arr = setArrayValue(v.get());
    ASSERT_NE(arr, nullptr);
    ASSERT_TRUE(arrayAppendName(arr, "Name"));
    ASSERT_TRUE(arrayAppendString(arr, "abc", 3));
    PdfValue copy;
    ASSERT_TRUE(copy.copyFrom(v.get()));
    EXPECT_EQ(copy->array->count, 2);
    outer = std::move(v);
    EXPECT_EQ(v.kind(), KIND_NULL);
  }  // copy freed here (the leak checker would see it otherwise)
  EXPECT_EQ(outer.kind(), KIND_ARRAY);
  PdfObject raw = outer.release();
  EXPECT_EQ(outer.kind(), KIND_NULL);
  PdfValue again = PdfValue::adopt(&raw);
  EXPECT_EQ(raw.kind, KIND_NULL);
  EXPECT_EQ(again->array->count, 2);
  // moveTo frees what the slot held (the leak checker sees it otherwise).
  PdfObject slot;
  ASSERT_TRUE(copyValue(&slot, again.get()));
  PdfValue name;
  ASSERT_NE(setArrayValue(name.get()), nullptr);
  name.moveTo(&slot);
  EXPECT_EQ(name.kind(), KIND_NULL);
  EXPECT_EQ(slot.array->count, 0);
  again.moveTo(&slot);
  EXPECT_EQ(slot.array->count, 2);
  PdfValue owner = PdfValue::adopt(&slot);
  owner.moveTo(owner.get());  // onto itself: kept
  EXPECT_EQ(owner->array->count, 2);
}

Status failsAtStep(int n, int* reached) {
  for (int i = 0; i < 5; ++i) {
    *reached = i;
    VEX_TRY(i == n ? Status::limit : Status::ok);
  }
  return Status::ok;
}

TEST(Status, TryPropagatesTheFirstFailure) {
  int reached = -1;
  EXPECT_EQ(failsAtStep(2, &reached), Status::limit);
  EXPECT_EQ(reached, 2);
  EXPECT_TRUE(isOk(failsAtStep(-1, &reached)));
  EXPECT_STREQ(statusName(Status::notAvailable), "not available");
}

}  // namespace
