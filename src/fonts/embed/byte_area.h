// A growing byte area for building font data in memory, with big-endian
// appends. A failed growth sets `failed`, after which appends do nothing, so
// a builder checks once at the end instead of after every value.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/mem_block.h"

namespace vex {

class ByteArea {
 public:
  static constexpr uint32_t kMaxSize = 0x7FFFFFF0u;

  bool failed = false;

  uint32_t size() const { return size_; }
  uint8_t* data() { return block_.get(); }
  const uint8_t* data() const { return block_.get(); }

  void put(const void* src, uint64_t n) {
    if (failed || n == 0) return;
    if (static_cast<uint64_t>(size_) + n > kMaxSize || !reserve(size_ + static_cast<uint32_t>(n))) {
      failed = true;
      return;
    }
    std::memcpy(block_.get() + size_, src, static_cast<size_t>(n));
    size_ += static_cast<uint32_t>(n);
  }
  void u8(uint32_t v) {
    const uint8_t b = static_cast<uint8_t>(v);
    put(&b, 1);
  }
  void u16(uint32_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    put(b, 2);
  }
  void u32(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)};
    put(b, 4);
  }
  // Overwrites 2 or 4 bytes written before.
  void set16(uint32_t at, uint32_t v) {
    if (at + 2 > size_) return;
    block_[at] = static_cast<uint8_t>(v >> 8);
    block_[at + 1] = static_cast<uint8_t>(v);
  }
  void set32(uint32_t at, uint32_t v) {
    set16(at, v >> 16);
    set16(at + 2, v & 0xFFFF);
  }

 private:
  bool reserve(uint32_t need) {
    if (need <= capacity_) return true;
    uint64_t cap = capacity_ < 8192 ? 8192 : capacity_;
    while (cap < need) cap *= 2;
    if (cap > kMaxSize) cap = need;
    if (!block_.resize(static_cast<size_t>(cap))) return false;
    capacity_ = static_cast<uint32_t>(cap);
    return true;
  }

  MemBlock<uint8_t> block_;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

}  // namespace vex
