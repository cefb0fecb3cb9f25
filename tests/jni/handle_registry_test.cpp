// The registry of live handles: typed lookups, closes that find nothing the
// second time, generations that keep a stale handle from a new object at the
// same address, the handles that end with their owner, and the uses of a
// root that its close waits for, the calls with one object that its close
// or park waits for.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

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

TEST(HandleRegistry, AHandleForCloseOnly) {
  Alpha owner;
  Beta child, late;
  const int64_t before = liveHandleCount();
  const jlong hChild = toHandle(&child, &owner);
  orphanOwnedHandles(&owner, handleType<Beta>(), nullptr);
  EXPECT_EQ(toClosableHandle(&child), hChild) << "an orphan handed out again keeps its handle";
  const jlong hLate = toClosableHandle(&late);
  ASSERT_NE(hLate, 0);
  EXPECT_EQ(toClosableHandle(&late), hLate);
  EXPECT_EQ(fromHandle<Beta>(hLate), nullptr) << "refused for use";
  EXPECT_EQ(toClosableHandle<Beta>(nullptr), 0);
  for (const jlong h : {hChild, hLate}) {
    bool wasOrphan = false;
    EXPECT_NE(takeHandle<Beta>(h, &wasOrphan), nullptr);
    EXPECT_TRUE(wasOrphan);
    EXPECT_EQ(takeHandle<Beta>(h), nullptr) << "closed once";
  }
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

// A root (a document) with a page below it and a resource below the page.
struct Tree {
  Alpha root;
  Beta page;
  Alpha resource;
  jlong hRoot = 0, hPage = 0, hResource = 0;
  Tree() {
    hRoot = registerRootHandle(&root, handleType<Alpha>());
    hPage = toHandle(&page, &root);
    hResource = toHandle(&resource, &page);
  }
};

struct Closed {
  static inline std::atomic<int> cancelled{0}, orphaned{0}, torn{0};
  static void reset() { cancelled = orphaned = torn = 0; }
};
const HandleType kClosable[] = {handleType<Beta>()};
const RootClose kHow = {[](void*, HandleType) { Closed::cancelled++; }, kClosable, 1,
                        [](void*, HandleType) { Closed::orphaned++; }, [](void*) { Closed::torn++; }};

// The close waits for a call that holds a use on another thread; from its
// start every lookup below the root is refused; the root goes once.
TEST(HandleRegistry, ARootClosesAfterTheCallsThatBeganBefore) {
  Closed::reset();
  const int64_t before = liveHandleCount();
  Tree t;
  std::atomic<int> stage{0};
  std::atomic<bool> tornWhileHeld{false};
  std::thread call([&] {
    auto r = fromHandle<Alpha>(t.hResource);
    ASSERT_EQ(r.get(), &t.resource);
    stage = 1;
    while (stage.load() != 2) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tornWhileHeld = Closed::torn.load() != 0;
  });
  while (stage.load() != 1) std::this_thread::yield();
  std::thread closer([&] { EXPECT_TRUE(closeRootHandle(t.hRoot, handleType<Alpha>(), &kHow)); });
  while (Closed::cancelled.load() == 0) std::this_thread::yield();
  EXPECT_EQ(fromHandle<Beta>(t.hPage), nullptr) << "refused while the root closes";
  EXPECT_EQ(fromHandle<Alpha>(t.hRoot), nullptr);
  EXPECT_FALSE(closeRootHandle(t.hRoot, handleType<Alpha>(), &kHow)) << "a second close finds nothing";
  stage = 2;
  call.join();
  closer.join();
  EXPECT_FALSE(tornWhileHeld.load()) << "freed under a running call";
  EXPECT_EQ(Closed::torn.load(), 1);
  EXPECT_EQ(Closed::cancelled.load(), 2) << "the page and the resource were asked to stop";
  EXPECT_EQ(Closed::orphaned.load(), 1) << "the page stays closable";
  EXPECT_EQ(fromHandle<Alpha>(t.hResource), nullptr);
  bool orphan = false;
  EXPECT_EQ(takeHandle<Beta>(t.hPage, &orphan), &t.page);
  EXPECT_TRUE(orphan);
  EXPECT_EQ(liveHandleCount(), before) << "nothing left behind";
}

// A close from inside a call on the same root (a callback of that call)
// cannot wait for itself: the root goes when that call gives its use back.
TEST(HandleRegistry, ACloseInsideACallOnTheRootEndsWithTheCall) {
  Closed::reset();
  const int64_t before = liveHandleCount();
  Tree t;
  {
    auto page = fromHandle<Beta>(t.hPage);
    ASSERT_EQ(page.get(), &t.page);
    EXPECT_TRUE(closeRootHandle(t.hRoot, handleType<Alpha>(), &kHow));
    EXPECT_EQ(Closed::torn.load(), 0);
    EXPECT_EQ(fromHandle<Alpha>(t.hResource), nullptr);
  }
  EXPECT_EQ(Closed::torn.load(), 1);
  auto page = takeHandle<Beta>(t.hPage);
  EXPECT_EQ(page.get(), &t.page);
  EXPECT_EQ(liveHandleCount(), before);
}

}  // namespace

namespace {

// Spins until cond holds or 5 s passed; whether it held.
template <typename F>
bool within5s(F cond) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

// A handle taken out for its close: awaitOthersDone returns only once the
// call another thread began with it has ended. A parked handle: the park
// waits for the calls of others, a call that begins meanwhile waits for the
// unpark, one made from inside another call is refused, and a second park
// by another thread is refused.
TEST(HandleRegistry, CloseAndParkWaitForTheCallsOfOthers) {
  Closed::reset();
  const int64_t before = liveHandleCount();
  {
    Tree t;
    std::atomic<int> stage{0};
    std::thread call([&] {
      auto p = fromHandle<Beta>(t.hPage);
      ASSERT_EQ(p.get(), &t.page);
      stage = 1;
      while (stage.load() != 2) std::this_thread::yield();
    });
    ASSERT_TRUE(within5s([&] { return stage.load() == 1; }));
    std::atomic<bool> parked{false};
    std::thread parker([&] {
      parked = parkHandle(t.hPage, handleType<Beta>());
      stage = 3;
      while (stage.load() != 4) std::this_thread::yield();
      unparkHandle(t.hPage, handleType<Beta>());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(stage.load(), 1) << "the park did not wait for the running call";
    // A lookup from inside a call is refused while parked.
    {
      auto inside = fromHandle<Alpha>(t.hResource);
      ASSERT_EQ(inside.get(), &t.resource);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_EQ(fromHandle<Beta>(t.hPage), nullptr);
    }
    stage = 2;
    call.join();
    ASSERT_TRUE(within5s([&] { return stage.load() == 3; }));
    EXPECT_TRUE(parked.load());
    std::atomic<bool> got{false};
    std::thread late([&] {
      auto p = fromHandle<Beta>(t.hPage);
      got = p.get() == &t.page;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(got.load()) << "a call began with a parked handle";
    std::thread second([&] { EXPECT_FALSE(parkHandle(t.hPage, handleType<Beta>())); });
    second.join();
    stage = 4;  // the parker gives it back: the waiting call goes on
    parker.join();
    late.join();
    EXPECT_TRUE(got.load());
    bool orphan = false;
    auto taken = takeHandle<Beta>(t.hPage, &orphan);
    EXPECT_EQ(taken.get(), &t.page);

    // awaitOthersDone: the resource's close waits for a call begun before.
    stage = 0;
    std::thread user([&] {
      auto r = fromHandle<Alpha>(t.hResource);
      ASSERT_EQ(r.get(), &t.resource);
      stage = 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      stage = 2;
    });
    ASSERT_TRUE(within5s([&] { return stage.load() >= 1; }));
    auto resource = takeHandle<Alpha>(t.hResource);
    EXPECT_EQ(resource.get(), &t.resource);
    awaitOthersDone(&t.resource);
    EXPECT_EQ(stage.load(), 2) << "the close went on while the call ran";
    user.join();
    EXPECT_TRUE(closeRootHandle(t.hRoot, handleType<Alpha>(), &kHow));
  }
  EXPECT_EQ(Closed::torn.load(), 1);
  EXPECT_EQ(liveHandleCount(), before);
}

// A lookup that also answers the handle's owner (fromHandleOf) on a thread
// that has ended gave its use back: the root's close from another thread
// returns (it waited forever for a use that no holder would give back).
TEST(HandleRegistry, UsesOfLookupsWithTheirOwnerEndWithTheCall) {
  Closed::reset();
  auto* t = new Tree;
  std::thread([t] {
    auto r = fromHandleOf<Alpha>(t->hResource, &t->page);
    EXPECT_EQ(r.get(), &t->resource);
    EXPECT_EQ(fromHandleOf<Alpha>(t->hResource, &t->root), nullptr) << "another owner";
  }).join();
  std::atomic<bool> closed{false};
  std::thread closer([t, &closed] {
    EXPECT_TRUE(closeRootHandle(t->hRoot, handleType<Alpha>(), &kHow));
    closed = true;
  });
  if (!within5s([&] { return closed.load(); })) {
    // The close is stuck for good: nothing can end it, so neither the
    // thread nor the tree can go.
    ADD_FAILURE() << "the close waits for a use no call holds";
    closer.detach();
    std::fflush(stdout);
    std::_Exit(1);
  }
  closer.join();
  EXPECT_EQ(Closed::torn.load(), 1);
  bool orphan = false;
  (void)takeHandle<Beta>(t->hPage, &orphan);
  delete t;
}
