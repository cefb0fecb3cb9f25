// Byte-order loads and stores and the block buffering shared by the digests
// and ciphers of this folder.
#pragma once

#include <cstdint>
#include <cstring>

namespace vex {

inline uint32_t loadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void storeLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

inline uint32_t loadBe32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void storeBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

inline uint64_t loadBe64(const uint8_t* p) { return uint64_t(loadBe32(p)) << 32 | loadBe32(p + 4); }

inline void storeBe64(uint8_t* p, uint64_t v) {
  storeBe32(p, uint32_t(v >> 32));
  storeBe32(p + 4, uint32_t(v));
}

// Feeds length bytes to a digest with kBlock-byte blocks whose buffer already
// holds used bytes: completes the buffered block first, compresses whole
// blocks straight from the input, and keeps the rest in the buffer.
template <uint32_t kBlock, typename Compress>
inline void feedBlocks(uint8_t* buffer, uint32_t used, const uint8_t* bytes, uint32_t length, Compress compress) {
  uint32_t i = 0;
  if (used != 0) {
    const uint32_t room = kBlock - used;
    if (length < room) {
      std::memcpy(buffer + used, bytes, length);
      return;
    }
    std::memcpy(buffer + used, bytes, room);
    compress(buffer);
    i = room;
  }
  for (; length - i >= kBlock; i += kBlock) compress(bytes + i);
  if (length > i) std::memcpy(buffer, bytes + i, length - i);
}

}  // namespace vex
