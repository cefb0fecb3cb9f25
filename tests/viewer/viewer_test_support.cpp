/*
 * Builds PDF documents for viewer tests and plays the application's side of a viewer page in
 * memory. The listener logs callbacks under a mutex, the host hands out heap bitmaps and counts
 * their life cycle, and the target logs drawing calls while keeping copied pixels. A test passes
 * the host and a configuration to newTestPage, then compares the logs, counters and pixels with
 * what it expects.
 */
#include "viewer_test_support.h"

#include <cstring>
#include <string>

#include "raster/raster32.h"
#include "fixture_pages.h"
#include "test_support.h"
#include "viewer/vn_page.h"

namespace vex {
namespace viewertest {

ViewerDoc::ViewerDoc() {
  // Drawing goes into the engine before open receives its address.
  rendertest::installDrawing(&engine);
  file.open(testsupport::fixturePath("viewer/viewer_pages.pdf").c_str(), nullptr, &engine);
}

BlankDoc::BlankDoc(const std::string& w, const std::string& h) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h + "] >>",
  };
  for (size_t i = 0; i < 3; i++) {
    // The offset is taken before the object is appended, because the xref table must give the byte
    // where each "N 0 obj" starts.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 4\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char row[32];
    // A classic xref entry is exactly 20 bytes: 10 offset digits, a space, 5 generation digits, a
    // space, the letter, a space and the newline.
    std::snprintf(row, sizeof row, "%010zu 00000 n \n", off);
    pdf += row;
  }
  pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  // The size is part of the name, so documents of different sizes do not overwrite each other.
  const std::string path = testsupport::scratchDir() + "/viewer_blank_" + w + "x" + h + ".pdf";
  if (testsupport::writeFile(path, pdf)) file.open(path.c_str());
}

void RecordingListener::render(VNCache* cell) {
  {
    std::lock_guard<std::mutex> hold(mutex);
    rendered.push_back(cell);
  }
  // Called after the lock is released, so a hook may call clear() or lock the mutex itself without
  // deadlocking.
  if (onRender) onRender(cell);
}

void RecordingListener::dealloc(VNCache* cell) {
  std::lock_guard<std::mutex> hold(mutex);
  deallocated.push_back(cell);
  allDeallocated.push_back(cell);
}

void RecordingListener::blockRender(VNBlock* block) {
  {
    std::lock_guard<std::mutex> hold(mutex);
    blocksRendered.push_back(block);
  }
  if (onBlockRender) onBlockRender(block);
}

void RecordingListener::blockDealloc(VNBlock* block) {
  std::lock_guard<std::mutex> hold(mutex);
  blocksDeallocated.push_back(block);
  allBlocksDeallocated.push_back(block);
}

bool RecordingListener::draw(VNBlock* block, const int32_t src[4], const int32_t dst[4]) {
  std::lock_guard<std::mutex> hold(mutex);
  // The rectangles are copied by value since src and dst are only pointers into the caller's
  // arrays.
  DrawCall call{block, {src[0], src[1], src[2], src[3]}, {dst[0], dst[1], dst[2], dst[3]}};
  draws.push_back(call);
  return drawAnswer;
}

void RecordingListener::clear() {
  std::lock_guard<std::mutex> hold(mutex);
  rendered.clear();
  deallocated.clear();
  blocksRendered.clear();
  blocksDeallocated.clear();
  draws.clear();
}

void* FakeHost::newBitmap(int32_t w, int32_t h, void* config) {
  // The hook runs even for a request that is then refused; made counts only bitmaps really
  // created.
  if (onNewBitmap) onNewBitmap();
  if (config == nullptr || w <= 0 || h <= 0) return nullptr;
  auto* b = new FakeBitmap{w, h, static_cast<FakeConfig*>(config)->gray, {}};
  b->pixels.assign(static_cast<size_t>(w) * h * (b->gray ? 1 : 4), 0);
  made++;
  return b;
}

std::unique_ptr<Raster32> FakeHost::lockColour(void* bitmap) {
  auto* b = static_cast<FakeBitmap*>(bitmap);
  if (b->gray) return nullptr;
  return std::make_unique<Raster32View>(b->pixels.data(), b->w, b->h, 4 * b->w);
}

void FakeHost::unlockColour(void*, const Raster32&, bool) {
  if (onUnlock) onUnlock();
}

bool FakeHost::lockGray(void* bitmap, GrayPixels* out) {
  auto* b = static_cast<FakeBitmap*>(bitmap);
  if (!b->gray) return false;
  *out = GrayPixels{b->pixels.data(), b->w, b->h, b->w};
  return true;
}

void FakeHost::unlockGray(void*) {}

void FakeHost::discard(void* bitmap) {
  if (bitmap == nullptr) return;
  discarded++;
  delete static_cast<FakeBitmap*>(bitmap);
}

// The kept handle is the same pointer, so a bitmap must be freed through either discard or
// discardKept, not both.
void* FakeHost::keep(void* bitmap) {
  kept++;
  return bitmap;
}

void FakeHost::discardKept(void* bitmap) {
  keptReleased++;
  delete static_cast<FakeBitmap*>(bitmap);
}

void FakeHost::releaseObject(void*) { objectsReleased++; }

VNPage* newTestPage(DocHandle* doc, int32_t index, int32_t cellWidth, int32_t cellHeight, FakeConfig* config,
                    FakeHost& host) {
  SharedObject* shared = shareObject(config, host);
  VNPage* page = createViewerPage(doc, index, cellWidth, cellHeight, shared, host);
  releaseShared(shared, host);
  return page;
}

RecordingTarget::RecordingTarget(int32_t w, int32_t h) : w_(w), h_(h) {
  pixels.assign(static_cast<size_t>(w) * h * 4, 0);
}

void RecordingTarget::copy(const Raster32& cell, int32_t x, int32_t y) {
  calls.push_back({'c', x, y, cell.width, cell.height});
  for (int32_t r = 0; r < cell.height; r++) {
    // Widened to 64 bits so that a far-off position cannot overflow. Pixels outside the target are
    // skipped: with x = -2 and a cell 4 wide, columns 2 and 3 land at 0 and 1, while the logged
    // call keeps x = -2.
    const int64_t ty = int64_t(y) + r;
    if (ty < 0 || ty >= h_) continue;
    for (int32_t c = 0; c < cell.width; c++) {
      const int64_t tx = int64_t(x) + c;
      if (tx < 0 || tx >= w_) continue;
      std::memcpy(&pixels[static_cast<size_t>((ty * w_ + tx) * 4)], cell.rowAt(r) + 4 * c, 4);
    }
  }
}

// Only logged, like fillWhite; pixels stays unchanged.
void RecordingTarget::copyScaled(const Raster32&, int32_t x, int32_t y, int32_t w, int32_t h) {
  calls.push_back({'s', x, y, w, h});
}

void RecordingTarget::fillWhite(int32_t x, int32_t y, int32_t w, int32_t h) {
  calls.push_back({'w', x, y, w, h});
}

}  // namespace viewertest
}  // namespace vex
