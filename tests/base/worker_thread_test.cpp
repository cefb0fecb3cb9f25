#include "base/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace vex;

namespace {

struct Work {
  std::atomic<int> calls{0};
  std::atomic<bool> release{false};
};

void waitThenCount(void* arg) {
  auto* w = static_cast<Work*>(arg);
  while (!w->release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  w->calls++;
}

void countOnly(void* arg) { static_cast<Work*>(arg)->calls += 100; }

TEST(WorkerThread, StartJoinAndRestart) {
  WorkerThread t;
  EXPECT_EQ(joinWorkerThread(&t), Status::ok);  // no thread: nothing to wait for

  Work a, b;
  ASSERT_EQ(startWorkerThread(&t, waitThenCount, &a), Status::ok);
  EXPECT_TRUE(t.handle);
  // Starting while a thread is set reports success and changes nothing.
  EXPECT_EQ(startWorkerThread(&t, countOnly, &b), Status::ok);
  EXPECT_EQ(t.function, &waitThenCount);
  EXPECT_EQ(t.argument, &a);
  a.release = true;
  EXPECT_EQ(joinWorkerThread(&t), Status::ok);
  EXPECT_FALSE(t.handle);
  EXPECT_EQ(a.calls.load(), 1);
  EXPECT_EQ(b.calls.load(), 0);

  // Joined: the record takes new work.
  ASSERT_EQ(startWorkerThread(&t, countOnly, &b), Status::ok);
  EXPECT_EQ(joinWorkerThread(&t), Status::ok);
  EXPECT_EQ(b.calls.load(), 100);
}

}  // namespace
