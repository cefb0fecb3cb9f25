// The registry of live handles: typed lookups, closes that find nothing the
// second time, generations that keep a stale handle from a new object at the
// same address, and the handles that end with their owner.
#include <gtest/gtest.h>

#include <cstdlib>

#include "jni/jni_support.h"

using namespace vex;

namespace {

struct Alpha {
  int value = 1;
};
struct Beta {
  int value = 2;
};

TEST(HandleRegistry, RefusesWhatIsNotALiveHandleOfTheType) {
  Alpha a;
  const jlong h = toHandle(&a);
  ASSERT_NE(h, 0);
  EXPECT_GT(h, 0) << "a handle never reads as a negative open code";
  const jlong bare = static_cast<jlong>(reinterpret_cast<uintptr_t>(&a));
  struct Case {
    const char* what;
    jlong handle;
    bool found;
  } cases[] = {
      {"the handle", h, true},
      {"zero", 0, false},
      {"the bare address", h == bare ? 0 : bare, false},
      {"another generation", h ^ (jlong{1} << 50), false},
      {"a negative value", -1, false},
      {"a made-up address", h + 8, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fromHandle<Alpha>(c.handle) != nullptr, c.found) << c.what;
  }
  EXPECT_EQ(fromHandle<Beta>(h), nullptr) << "a handle of another type";
  EXPECT_EQ(fromHandle<const Alpha>(h), &a) << "const names the same type";
  EXPECT_EQ(toHandle(&a), h) << "an object handed out again keeps its handle";
  EXPECT_EQ(takeHandle<Beta>(h), nullptr) << "closed as another type";
  EXPECT_EQ(takeHandle<Alpha>(h), &a);
  EXPECT_EQ(takeHandle<Alpha>(h), nullptr) << "closed twice";
  EXPECT_EQ(fromHandle<Alpha>(h), nullptr) << "used after close";
  EXPECT_EQ(toHandle<Alpha>(nullptr), 0);
}

TEST(HandleRegistry, ANewObjectAtTheSameAddressGetsAnotherHandle) {
  // The allocator hands the freed block straight back.
  void* block = std::malloc(sizeof(Alpha));
  const jlong first = toHandle(static_cast<Alpha*>(block));
  ASSERT_EQ(takeHandle<Alpha>(first), block);
  const jlong second = toHandle(static_cast<Alpha*>(block));
  EXPECT_NE(first, second);
  EXPECT_EQ(takeHandle<Alpha>(first), nullptr) << "the stale handle does not close the new object";
  EXPECT_EQ(fromHandle<Alpha>(second), block);
  EXPECT_EQ(takeHandle<Alpha>(second), block);
  std::free(block);
}

TEST(HandleRegistry, OwnedHandlesEndWithTheirOwner) {
  Alpha owner, other;
  Beta child, orphan;
  const int64_t before = liveHandleCount();
  const jlong hChild = toHandle(&child, &owner);
  const jlong hOther = toHandle(&other, &owner);
  const jlong hUnowned = toHandle(&orphan);
  static int released;
  released = 0;
  orphanOwnedHandles(&owner, handleType<Beta>(), [](void* object) { released += static_cast<Beta*>(object)->value; });
  EXPECT_EQ(released, 2) << "the closable child was handed to the callback once";
  EXPECT_EQ(fromHandle<Beta>(hChild), nullptr) << "an orphan is refused for use";
  EXPECT_EQ(fromHandle<Alpha>(hOther), nullptr) << "other owned handles are refused";
  EXPECT_EQ(fromHandle<Beta>(hUnowned), &orphan) << "handles of no owner stay";
  bool wasOrphan = false;
  EXPECT_EQ(takeHandle<Beta>(hChild, &wasOrphan), &child) << "an orphan stays closable";
  EXPECT_TRUE(wasOrphan);
  EXPECT_EQ(takeHandle<Beta>(hChild), nullptr);
  EXPECT_EQ(takeHandle<Alpha>(hOther), nullptr);
  EXPECT_EQ(takeHandle<Beta>(hUnowned, &wasOrphan), &orphan);
  EXPECT_FALSE(wasOrphan);
  EXPECT_EQ(liveHandleCount(), before) << "nothing left behind";
}

TEST(HandleRegistry, AReplacedObjectMovesItsHandle) {
  void* first = std::malloc(16);
  const jlong h = toHandle(static_cast<Alpha*>(first));
  EXPECT_EQ(replaceHandle(h, static_cast<Alpha*>(first)), h) << "the same object keeps its handle";
  void* second = std::malloc(16);
  const jlong moved = replaceHandle(h, static_cast<Alpha*>(second));
  EXPECT_NE(moved, h);
  EXPECT_EQ(fromHandle<Alpha>(h), nullptr);
  EXPECT_EQ(fromHandle<Alpha>(moved), second);
  EXPECT_EQ(replaceHandle<Alpha>(moved, nullptr), 0) << "a failed replacement ends the old handle";
  EXPECT_EQ(fromHandle<Alpha>(moved), nullptr);
  std::free(first);
  std::free(second);
}

}  // namespace
