// Owning holders for memAlloc blocks: the block is freed when the holder
// goes, so no exit path has to remember it. Move-only; release() hands the
// block on to an owner that frees it with memFree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/mem.h"

namespace vex {

template <typename T = uint8_t>
class MemBlock {
 public:
  MemBlock() = default;
  // Takes ownership of a block from memAlloc/memRealloc (or null).
  explicit MemBlock(T* block) : p_(block) {}
  ~MemBlock() { memFree(p_); }
  MemBlock(const MemBlock&) = delete;
  MemBlock& operator=(const MemBlock&) = delete;
  MemBlock(MemBlock&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  MemBlock& operator=(MemBlock&& o) noexcept {
    if (this != &o) {
      memFree(p_);
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }

  // Replaces the block by a new one of count elements (contents undefined).
  // False, and the holder empty, when count * sizeof(T) overflows or the
  // allocation fails.
  [[nodiscard]] bool allocate(size_t count) {
    reset();
    if (count > SIZE_MAX / sizeof(T)) return false;
    p_ = static_cast<T*>(memAlloc(count == 0 ? 1 : count * sizeof(T)));
    return p_ != nullptr;
  }
  // As allocate, zero-filled.
  [[nodiscard]] bool allocateZeroed(size_t count) {
    reset();
    p_ = static_cast<T*>(memCalloc(count == 0 ? 1 : count, sizeof(T)));
    return p_ != nullptr;
  }
  // Resizes keeping the contents; on failure the old block stays and false
  // is returned.
  [[nodiscard]] bool resize(size_t count) {
    if (count > SIZE_MAX / sizeof(T)) return false;
    T* grown = static_cast<T*>(memRealloc(p_, count == 0 ? 1 : count * sizeof(T)));
    if (grown == nullptr) return false;
    p_ = grown;
    return true;
  }

  void reset(T* block = nullptr) {
    memFree(p_);
    p_ = block;
  }
  [[nodiscard]] T* release() {
    T* b = p_;
    p_ = nullptr;
    return b;
  }

  T* get() const { return p_; }
  T& operator[](size_t i) const { return p_[i]; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace vex
