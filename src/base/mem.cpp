#include "base/mem.h"

#include <cstdlib>

namespace vex {

void* memAlloc(size_t size) { return std::malloc(size); }

void* memRealloc(void* block, size_t size) {
  if (!block) return std::malloc(size);
  return std::realloc(block, size);
}

void* memCalloc(size_t count, size_t size) { return std::calloc(count, size); }

void memFree(void* block) { std::free(block); }

}  // namespace vex
