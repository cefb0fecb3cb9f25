// Helpers of the viewer tests: the fixture pages opened with drawing
// installed, and stand-ins for the application around a viewer page (a
// recording listener, bitmaps in memory with counts of what was made, kept
// and recycled, and a recording cell target).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "api/document_file.h"
#include "document/services/services.h"
#include "viewer/viewer_host.h"

namespace vex {

struct VNPage;

namespace viewertest {

// tests/fixtures/viewer/viewer_pages.pdf: 0 tall 300 x 900, 1 wide 900 x 300,
// 2 rotated (400 x 600 turned by 90), 3 tiny 20 x 10.
struct ViewerDoc {
  ViewerDoc();
  bool ok() const { return file.handle != nullptr; }
  DocHandle* doc() { return file.handle; }
  EngineContext engine;
  DocumentFile file;
};

// A one-page document of w x h points (no content), written to the scratch
// folder and opened.
struct BlankDoc {
  BlankDoc(int w, int h) : BlankDoc(std::to_string(w), std::to_string(h)) {}
  BlankDoc(const std::string& w, const std::string& h);
  bool ok() const { return file.handle != nullptr; }
  DocHandle* doc() { return file.handle; }
  DocumentFile file;
};

struct DrawCall {
  VNBlock* block;
  int32_t src[4];
  int32_t dst[4];
};

// Records every call; draw answers drawAnswer. The hooks (when set) run
// inside the calls, on the calling thread.
class RecordingListener : public ViewerListener {
 public:
  void render(VNCache* cell) override;
  void dealloc(VNCache* cell) override;
  void blockRender(VNBlock* block) override;
  void blockDealloc(VNBlock* block) override;
  bool draw(VNBlock* block, const int32_t src[4], const int32_t dst[4]) override;
  void clear();

  std::mutex mutex;
  std::vector<VNCache*> rendered, deallocated;
  std::vector<VNBlock*> blocksRendered, blocksDeallocated;
  std::vector<DrawCall> draws;
  // Everything handed back since the start (clear keeps these).
  std::vector<VNCache*> allDeallocated;
  std::vector<VNBlock*> allBlocksDeallocated;
  bool drawAnswer = true;
  std::function<void(VNCache*)> onRender;
  std::function<void(VNBlock*)> onBlockRender;
};

// The bitmap configuration handle the fake host understands.
struct FakeConfig {
  bool gray;
};

// Bitmaps in memory: RGBA (4 bytes a pixel) or A_8. Counts are atomic:
// renders run on several threads.
class FakeHost : public BlockBitmapHost {
 public:
  void* newBitmap(int32_t w, int32_t h, void* config) override;
  std::unique_ptr<Raster32> lockColour(void* bitmap) override;
  void unlockColour(void* bitmap, const Raster32& raster, bool pack) override;
  bool lockGray(void* bitmap, GrayPixels* out) override;
  void unlockGray(void* bitmap) override;
  void discard(void* bitmap) override;
  void* keep(void* bitmap) override;
  void discardKept(void* kept) override;
  void releaseObject(void* kept) override;

  std::atomic<int> made{0}, discarded{0}, kept{0}, keptReleased{0}, objectsReleased{0};
  // Run inside newBitmap and inside unlockColour (before it returns).
  std::function<void()> onNewBitmap, onUnlock;
};

// A viewer page whose blocks use config through the host; the page holds
// the configuration (the caller's hold is let go). Null when refused.
VNPage* newTestPage(DocHandle* doc, int32_t index, int32_t cellWidth, int32_t cellHeight, FakeConfig* config,
                    FakeHost& host);

struct FakeBitmap {
  int32_t w, h;
  bool gray;
  std::vector<uint8_t> pixels;
};

// Records what is drawn into it; copies land in an RGBA picture.
class RecordingTarget : public CellTarget {
 public:
  RecordingTarget(int32_t w, int32_t h);
  int32_t width() const override { return w_; }
  int32_t height() const override { return h_; }
  void copy(const Raster32& cell, int32_t x, int32_t y) override;
  void copyScaled(const Raster32& cell, int32_t x, int32_t y, int32_t w, int32_t h) override;
  void fillWhite(int32_t x, int32_t y, int32_t w, int32_t h) override;

  struct Call {
    char kind;  // 'c' copy, 's' scaled, 'w' white
    int32_t x, y, w, h;
  };
  std::vector<Call> calls;
  std::vector<uint8_t> pixels;  // w x h RGBA

 private:
  int32_t w_, h_;
};

}  // namespace viewertest
}  // namespace vex
