// A native driver of a viewer page with a fake application: cells and
// blocks render on a pool of threads while the window, the zoom and the
// block range change. Every record handed to the application is handed
// back exactly once and destroyed once after its renders returned, and
// nothing is left at the end (LeakSanitizer checks the rest). Blocks given
// back while they render end without a bitmap and stay at -1.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "viewer/vn_block.h"
#include "viewer/vn_cache.h"
#include "viewer/vn_page.h"
#include "viewer_test_support.h"

using namespace vex;
using namespace vex::viewertest;

namespace {

class Pool {
 public:
  explicit Pool(int n) {
    for (int i = 0; i < n; i++) threads_.emplace_back([this] { run(); });
  }
  ~Pool() {
    {
      std::lock_guard<std::mutex> hold(m_);
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }
  void post(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> hold(m_);
      tasks_.push_back(std::move(task));
      pending_++;
    }
    cv_.notify_one();
  }
  void drain() {
    std::unique_lock<std::mutex> hold(m_);
    idle_.wait(hold, [this] { return pending_ == 0; });
  }

 private:
  void run() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> hold(m_);
        cv_.wait(hold, [this] { return stop_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
      std::lock_guard<std::mutex> hold(m_);
      if (--pending_ == 0) idle_.notify_all();
    }
  }
  std::mutex m_;
  std::condition_variable cv_, idle_;
  std::deque<std::function<void()>> tasks_;
  int pending_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// The application: renders what it is asked for on the pool, destroys what
// it is handed once no render of it runs, and checks that nothing is handed
// twice or used after it was destroyed.
class App : public ViewerListener {
 public:
  App(FakeHost* host, Pool* pool) : host_(host), pool_(pool) {}

  void render(VNCache* cell) override { schedule(cell, [cell] { renderCell(cell, false, true); }); }
  void blockRender(VNBlock* block) override {
    schedule(block, [this, block] { renderBlock(block, *host_, 1, true); });
  }
  void dealloc(VNCache* cell) override { handBack(cell, [cell] { destroyCell(cell); }); }
  void blockDealloc(VNBlock* block) override {
    handBack(block, [this, block] {
      // Given back while asked for: it must end without a bitmap at -1. The
      // mark goes with the block: a new block may come at its address.
      bool wasCancelled;
      {
        std::lock_guard<std::mutex> hold(m_);
        wasCancelled = cancelled_.erase(block) != 0;
      }
      if (wasCancelled && (block->status.load() != BLOCK_CANCELLED || block->bitmap.load() != nullptr)) badCancel++;
      destroyBlock(block, *host_);
    });
  }
  bool draw(VNBlock*, const int32_t*, const int32_t*) override { return true; }

  std::atomic<int> doubleHandBack{0}, renderAfterHandBack{0}, badCancel{0}, destroyed{0}, handed{0};

  // Records the blocks at 1 before a page operation that may cancel them.
  void noteAsked(const VNPage* p) {
    std::lock_guard<std::mutex> hold(m_);
    for (int32_t k = 0; k < p->blockCount; k++) {
      if (p->blocks[k]->status.load() == BLOCK_ASKED) asked_.insert(p->blocks[k]);
    }
  }
  void settleCancels() {
    std::lock_guard<std::mutex> hold(m_);
    for (auto& [record, state] : records_) {
      if (state.handedBack && asked_.count(record) != 0 &&
          static_cast<VNBlock*>(record)->status.load() == BLOCK_CANCELLED) {
        cancelled_.insert(static_cast<VNBlock*>(record));
      }
    }
  }
  size_t live() {
    std::lock_guard<std::mutex> hold(m_);
    return records_.size();
  }

 private:
  struct State {
    int renders = 0;
    bool handedBack = false;
    std::function<void()> destroy;
  };

  void schedule(void* record, std::function<void()> work) {
    {
      std::lock_guard<std::mutex> hold(m_);
      State& s = records_[record];
      if (s.handedBack) renderAfterHandBack++;
      s.renders++;
    }
    pool_->post([this, record, work] {
      work();
      finish(record);
    });
  }

  void finish(void* record) {
    std::function<void()> destroy;
    {
      std::lock_guard<std::mutex> hold(m_);
      State& s = records_[record];
      if (--s.renders == 0 && s.handedBack) {
        destroy = std::move(s.destroy);
        records_.erase(record);
        asked_.erase(record);
      }
    }
    if (destroy) {
      destroy();
      destroyed++;
    }
  }

  void handBack(void* record, std::function<void()> destroy) {
    handed++;
    bool now = false;
    {
      std::lock_guard<std::mutex> hold(m_);
      State& s = records_[record];
      if (s.handedBack) doubleHandBack++;
      s.handedBack = true;
      if (s.renders == 0) {
        now = true;
        records_.erase(record);
        asked_.erase(record);
      } else {
        s.destroy = std::move(destroy);
      }
    }
    if (now) {
      destroy();
      destroyed++;
    }
  }

  FakeHost* host_;
  Pool* pool_;
  std::mutex m_;
  std::map<void*, State> records_;
  std::set<void*> asked_;
  std::set<VNBlock*> cancelled_;
};

TEST(ViewerThreads, ScrollZoomAndBlockRangesWhileRendersRun) {
  ViewerDoc d;
  ASSERT_TRUE(d.ok());
  for (int32_t index : {0, 1, 2, 3}) {
    FakeConfig config{false};
    FakeHost host;
    {
      Pool pool(4);
      App app(&host, &pool);
      VNPage* page = newTestPage(d.doc(), index, 96, 96, &config, host);
      ASSERT_NE(page, nullptr);
      std::mt19937 rng(7 + index);
      const float zooms[] = {0.5f, 1.0f, 1.7f, 2.5f, 0.8f};
      for (int step = 0; step < 60; step++) {
        if (step % 12 == 0) {
          layoutPage(page, 0, 0, zooms[(step / 12) % 5]);
          clipsPage(page, app, false);
        }
        const int32_t vx = static_cast<int32_t>(rng() % 400) - 100;
        const int32_t vy = static_cast<int32_t>(rng() % 1200) - 100;
        RecordingTarget target(240, 320);
        switch (rng() % 4) {
          case 0: renderAsync(page, app, vx, vy, 240, 320); break;
          case 1: zoomConfirm(page, app, vx, vy, 240, 320); break;
          default:
            if (DrawResult* r = drawPage(page, app, target, vx, vy)) {
              drawStep1(page, app, r);
              drawStep2(page, target, r);
              destroyDrawResult(r);
            }
        }
        const float y0 = static_cast<float>(rng() % 1000), y1 = y0 - static_cast<float>(rng() % 400);
        const float x0 = static_cast<float>(rng() % 1000), x1 = x0 + static_cast<float>(rng() % 400);
        app.noteAsked(page);
        switch (rng() % 5) {
          case 0: blkStart(page, app, fixedFromFloat(x0), fixedFromFloat(y0), fixedFromFloat(x1), fixedFromFloat(y1)); break;
          case 1: blkStart0(page, app, fixedFromFloat(x0), fixedFromFloat(y0)); break;
          case 2: blkStart2(page, app, fixedFromFloat(x0), fixedFromFloat(y0)); break;
          case 3: blkStart1(page, app); break;
          default: blkEnd(page, app);
        }
        app.settleCancels();
        if (rng() % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      endPage(page, app);
      app.noteAsked(page);
      blkEnd(page, app);
      app.settleCancels();
      destroyViewerPage(page, app, host);
      pool.drain();
      EXPECT_EQ(app.live(), 0u) << index;
      EXPECT_EQ(app.doubleHandBack.load(), 0);
      EXPECT_EQ(app.renderAfterHandBack.load(), 0);
      EXPECT_EQ(app.badCancel.load(), 0);
      EXPECT_EQ(app.destroyed.load(), app.handed.load());
    }
    // Every bitmap made was recycled, and the configuration let go once.
    EXPECT_EQ(host.made.load(), host.discarded.load() + host.keptReleased.load()) << index;
    EXPECT_EQ(host.objectsReleased.load(), 1) << index;
  }
}

// A block given back while its render runs, at two points: before the
// drawing (the render stops early) and after it (the finished bitmap is
// recycled). Either way the block ends at -1 without a bitmap.
TEST(ViewerThreads, ABlockGivenBackMidRenderEndsWithoutABitmap) {
  ViewerDoc d;
  ASSERT_TRUE(d.ok());
  for (int point = 0; point < 2; point++) {
    FakeConfig config{false};
    FakeHost host;
    RecordingListener l;
    VNPage* page = newTestPage(d.doc(), 0, 100, 100, &config, host);
    blkStart1(page, l);
    VNBlock* b = page->blocks[0];
    std::mutex m;
    std::condition_variable cv;
    int stage = 0;  // 1: the render reached the point, 2: the block was given back
    auto pause = [&] {
      std::unique_lock<std::mutex> hold(m);
      stage = 1;
      cv.notify_all();
      cv.wait(hold, [&] { return stage == 2; });
    };
    if (point == 0) host.onNewBitmap = pause;
    else host.onUnlock = pause;
    std::thread render([&] { renderBlock(b, host, 1, true); });
    {
      std::unique_lock<std::mutex> hold(m);
      cv.wait(hold, [&] { return stage == 1; });
    }
    blkEnd(page, l);
    {
      std::lock_guard<std::mutex> hold(m);
      stage = 2;
    }
    cv.notify_all();
    render.join();
    EXPECT_EQ(b->status.load(), BLOCK_CANCELLED) << point;
    // Before the drawing the page's cancel stops it; after it the word
    // already reads 1 (the renderer finished) and stays so.
    EXPECT_EQ(b->cancel.load(), point == 0 ? 2 : 1) << point;
    EXPECT_EQ(b->bitmap.load(), nullptr) << point;
    host.onNewBitmap = nullptr;
    host.onUnlock = nullptr;
    destroyViewerPage(page, l, host);
    for (VNBlock* given : l.blocksDeallocated) destroyBlock(given, host);
    EXPECT_EQ(host.made.load(), host.discarded.load() + host.keptReleased.load()) << point;
    EXPECT_EQ(host.keptReleased.load(), 0) << point;
    EXPECT_EQ(host.objectsReleased.load(), 1) << point;
  }
}

}  // namespace
