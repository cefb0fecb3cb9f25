/*
 * Puts a linked header in front of each block handed to the engine, so the list and the byte total
 * always describe the same blocks. Taking memory goes through admit, then memAlloc, then link;
 * giving it back steps from the caller's pointer to the header just before it.
 */
#include "script/script_heap.h"

#include "base/mem.h"

namespace vex {

bool ScriptHeapMemory::admit(size_t size, size_t replacing) {
  // Testing size first keeps kLimit - size from wrapping. With 200 MiB in use, growing a 50 MiB
  // block to 100 passes, as 150 is not above 156.
  if (size > kLimit || inUse_ - replacing > kLimit - size) return false;
  return observer_ == nullptr || observer_->allowAllocation(size);
}

void ScriptHeapMemory::link(Header* h) {
  h->prev = nullptr;
  h->next = first_;
  if (first_ != nullptr) first_->prev = h;
  first_ = h;
  inUse_ += h->size;
  blocks_++;
}

void ScriptHeapMemory::unlink(Header* h) {
  if (h->prev != nullptr) h->prev->next = h->next;
  else first_ = h->next;
  if (h->next != nullptr) h->next->prev = h->prev;
  inUse_ -= h->size;
  blocks_--;
}

void* ScriptHeapMemory::allocate(size_t size) {
  if (!admit(size, 0)) return nullptr;
  auto* h = static_cast<Header*>(memAlloc(sizeof(Header) + size));
  if (h == nullptr) return nullptr;
  h->size = size;
  link(h);
  return h + 1;
}

void* ScriptHeapMemory::reallocate(void* block, size_t size) {
  if (block == nullptr) return size == 0 ? nullptr : allocate(size);
  if (size == 0) {
    release(block);
    return nullptr;
  }
  Header* h = static_cast<Header*>(block) - 1;
  const size_t old = h->size;
  if (size > old && !admit(size, old)) return nullptr;
  // Neighbours point at this header and memRealloc may move it, so it leaves the list first, while
  // size still holds the old count.
  unlink(h);
  auto* grown = static_cast<Header*>(memRealloc(h, sizeof(Header) + size));
  if (grown == nullptr) {
    link(h);  // the old block stays the engine's
    return nullptr;
  }
  grown->size = size;
  link(grown);
  return grown + 1;
}

void ScriptHeapMemory::release(void* block) {
  if (block == nullptr) return;
  Header* h = static_cast<Header*>(block) - 1;
  unlink(h);
  memFree(h);
}

void ScriptHeapMemory::freeAll() {
  while (first_ != nullptr) {
    Header* h = first_;
    unlink(h);
    memFree(h);
  }
}

}  // namespace vex
