#include "base/mem.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vex {

namespace {

// Page rasters, decoded images and masks are written once from end to end
// soon after they are made. Taken in 4 KiB pages, every page of such a block
// costs the kernel one fault on first touch (about 2,000 for a page raster at
// 150 dpi, more than the drawing itself on a simple page); asked for in
// 2 MiB pages where the system offers them, the same block costs a handful.
// Large blocks are therefore aligned to the large page and advised so; free()
// releases them as any other block.
constexpr size_t kLargePage = size_t(2) << 20;
constexpr size_t kLargeFrom = size_t(1) << 20;

void adviseLarge(void* block, size_t size) {
#ifdef MADV_HUGEPAGE
  const uintptr_t begin = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (begin + kLargePage - 1) & ~(uintptr_t(kLargePage) - 1);
  const uintptr_t end = (begin + size) & ~(uintptr_t(kLargePage) - 1);
  if (end > first) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

// A block of at least kLargeFrom bytes, rounded up to whole large pages and
// aligned to one, or null.
void* allocLarge(size_t size) {
  if (size > SIZE_MAX - kLargePage) return nullptr;
  const size_t rounded = (size + kLargePage - 1) & ~(kLargePage - 1);
  void* block = nullptr;
  if (posix_memalign(&block, kLargePage, rounded) != 0) return nullptr;
  adviseLarge(block, rounded);
  return block;
}

}  // namespace

void* memAlloc(size_t size) { return size >= kLargeFrom ? allocLarge(size) : std::malloc(size); }

void* memRealloc(void* block, size_t size) {
  if (!block) return memAlloc(size);
  void* grown = std::realloc(block, size);
  if (grown != nullptr && size >= kLargeFrom) adviseLarge(grown, size);
  return grown;
}

void* memCalloc(size_t count, size_t size) {
  if (count != 0 && size > SIZE_MAX / count) return nullptr;
  const size_t total = count * size;
  if (total < kLargeFrom) return std::calloc(count, size);
  void* block = allocLarge(total);
  if (block != nullptr) std::memset(block, 0, total);
  return block;
}

void memFree(void* block) { std::free(block); }

}  // namespace vex
