// Loading, counting and reading the CMYK table.
#include "color/spaces/cmyk_table.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "base/mem.h"
#include "base/regular_file.h"

namespace vex {

namespace {

// Byte distances between neighbouring grid points along each axis.
constexpr int64_t kStrideK = 6;
constexpr int64_t kStrideY = kStrideK * kCmykGridPoints;   // 102
constexpr int64_t kStrideM = kStrideY * kCmykGridPoints;   // 1734
constexpr int64_t kStrideC = kStrideM * kCmykGridPoints;   // 29478
static_assert(kStrideC * kCmykGridPoints == kCmykTableBytes);
static_assert(kCmykTableBlockBytes - kCmykTableBytes > kStrideC + kStrideM + kStrideY + kStrideK);

struct TableState {
  std::mutex lock;  // loads and releases
  std::atomic<const uint8_t*> grid{nullptr};
  int32_t uses = 0;
};

// Never destroyed: holders released during exit still find it.
TableState& state() {
  static TableState* s = new TableState;
  return *s;
}

// Index and fraction (in 1/4096) of a component: grid point i stands for the
// value 16i - 1, so 255 lies on point 16 and 0 a sixteenth past point 0.
struct Axis {
  int64_t index;
  int32_t fraction;
};

Axis axisOf(int32_t x) {
  const int64_t v = static_cast<int64_t>(x) * 256 + 256;
  return {v >> 12, static_cast<int32_t>(v & 0xF00)};
}

int32_t channelAt(const uint8_t* grid, int64_t offset, int ch) {
  const uint8_t* p = grid + offset + 2 * ch;
  return p[0] | p[1] << 8;
}

// Tetrahedral interpolation of the three channels inside the M-Y-K cube
// whose lowest corner lies at offset.
void interpolateCube(const uint8_t* grid, int64_t offset, int32_t fM, int32_t fY, int32_t fK, int32_t out[3]) {
  // The walk from the base corner: the axis order the fractions give, the
  // first true case winning.
  int64_t s1, s2, s3;
  int32_t f1, f2, f3;
  if (fM >= fY && fY >= fK) {
    s1 = kStrideM, s2 = kStrideY, s3 = kStrideK, f1 = fM, f2 = fY, f3 = fK;
  } else if (fM >= fK && fK >= fY) {
    s1 = kStrideM, s2 = kStrideK, s3 = kStrideY, f1 = fM, f2 = fK, f3 = fY;
  } else if (fK >= fM && fM >= fY) {
    s1 = kStrideK, s2 = kStrideM, s3 = kStrideY, f1 = fK, f2 = fM, f3 = fY;
  } else if (fY >= fM && fM >= fK) {
    s1 = kStrideY, s2 = kStrideM, s3 = kStrideK, f1 = fY, f2 = fM, f3 = fK;
  } else if (fY >= fK && fK >= fM) {
    s1 = kStrideY, s2 = kStrideK, s3 = kStrideM, f1 = fY, f2 = fK, f3 = fM;
  } else {
    s1 = kStrideK, s2 = kStrideY, s3 = kStrideM, f1 = fK, f2 = fY, f3 = fM;
  }
  const int64_t p1 = offset + s1, p2 = p1 + s2, p3 = p2 + s3;
  for (int ch = 0; ch < 3; ++ch) {
    const int32_t v0 = channelAt(grid, offset, ch), v1 = channelAt(grid, p1, ch);
    const int32_t v2 = channelAt(grid, p2, ch), v3 = channelAt(grid, p3, ch);
    out[ch] = v0 + ((f1 * (v1 - v0) + f2 * (v2 - v1) + f3 * (v3 - v2)) >> 12);
  }
}

}  // namespace

Status loadCmykTable(const char* path) {
  TableState& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.uses > 0) {
    ++s.uses;
    return Status::ok;
  }
  // A pipe's open would wait for a writer for good: only regular files.
  if (path == nullptr || !isRegularFile(path)) return Status::failed;
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return Status::failed;
  Status result = Status::failed;
  if (std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) == kCmykTableBytes && std::fseek(f, 0, SEEK_SET) == 0) {
    uint8_t* block = static_cast<uint8_t*>(memCalloc(kCmykTableBlockBytes, 1));
    if (block == nullptr) {
      result = Status::noMemory;
    } else if (std::fread(block, 1, kCmykTableBytes, f) != static_cast<size_t>(kCmykTableBytes)) {
      // A file that shrank under us is no table.
      memFree(block);
    } else {
      s.grid.store(block, std::memory_order_release);
      s.uses = 1;
      result = Status::ok;
    }
  }
  std::fclose(f);
  return result;
}

void releaseCmykTable() {
  TableState& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.uses == 0) return;
  if (--s.uses > 0) return;
  const uint8_t* block = s.grid.exchange(nullptr, std::memory_order_acq_rel);
  memFree(const_cast<uint8_t*>(block));
}

bool cmykTableLoaded() { return state().grid.load(std::memory_order_acquire) != nullptr; }

int32_t cmykTableUses() {
  TableState& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.uses;
}

bool cmykTableLookup(int32_t c, int32_t m, int32_t y, int32_t k, uint8_t* out) {
  const uint8_t* grid = state().grid.load(std::memory_order_acquire);
  if (grid == nullptr) return false;
  const Axis ac = axisOf(c), am = axisOf(m), ay = axisOf(y), ak = axisOf(k);
  const int64_t offset = kStrideC * ac.index + kStrideM * am.index + kStrideY * ay.index + kStrideK * ak.index;
  // Every base point inside the grid keeps its neighbours inside the block.
  if (offset < 0 || offset >= kCmykTableBytes) return false;
  int32_t value[3];
  interpolateCube(grid, offset, am.fraction, ay.fraction, ak.fraction, value);
  if (ac.fraction != 0) {
    int32_t next[3];
    interpolateCube(grid, offset + kStrideC, am.fraction, ay.fraction, ak.fraction, next);
    for (int ch = 0; ch < 3; ++ch) value[ch] += ((next[ch] - value[ch]) * ac.fraction) >> 12;
  }
  out[0] = static_cast<uint8_t>(value[2] >> 8);
  out[1] = static_cast<uint8_t>(value[1] >> 8);
  out[2] = static_cast<uint8_t>(value[0] >> 8);
  out[3] = 255;
  return true;
}

Status CmykTableUse::load(const char* path) {
  VEX_TRY(loadCmykTable(path));
  ++taken_;
  return Status::ok;
}

void CmykTableUse::takeIfLoaded() {
  if (isOk(loadCmykTable(nullptr))) ++taken_;
}

void CmykTableUse::releaseAll() {
  for (; taken_ > 0; --taken_) releaseCmykTable();
}

}  // namespace vex
