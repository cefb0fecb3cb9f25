// Bounded big-endian reader over a segment's bytes. Every read checks the
// bytes left; a failed read leaves the cursor unchanged.
#pragma once

#include <cstdint>

namespace vex {

struct SegmentCursor {
  const uint8_t* ptr;
  uint32_t left;       // bytes from ptr to the end of the data
  uint32_t bitOffset;  // bits of *ptr already used by bit-level readers
};

inline SegmentCursor makeSegmentCursor(const uint8_t* data, uint32_t length) { return SegmentCursor{data, length, 0}; }

inline bool cursorSkip(SegmentCursor* c, uint64_t n) {
  if (n > c->left) return false;
  c->ptr += n;
  c->left -= (uint32_t)n;
  return true;
}

inline bool cursorReadU8(SegmentCursor* c, uint8_t* out) {
  if (c->left < 1) return false;
  *out = c->ptr[0];
  c->ptr++;
  c->left--;
  return true;
}

inline bool cursorReadU16(SegmentCursor* c, uint16_t* out) {
  if (c->left < 2) return false;
  *out = (uint16_t)((c->ptr[0] << 8) | c->ptr[1]);
  c->ptr += 2;
  c->left -= 2;
  return true;
}

inline bool cursorReadU32(SegmentCursor* c, uint32_t* out) {
  if (c->left < 4) return false;
  *out = ((uint32_t)c->ptr[0] << 24) | ((uint32_t)c->ptr[1] << 16) | ((uint32_t)c->ptr[2] << 8) | c->ptr[3];
  c->ptr += 4;
  c->left -= 4;
  return true;
}

inline bool cursorReadS8(SegmentCursor* c, int8_t* out) {
  uint8_t v;
  if (!cursorReadU8(c, &v)) return false;
  *out = (int8_t)v;
  return true;
}

// The first n bytes of c as a cursor of their own (all of c when n is larger).
inline SegmentCursor cursorHead(const SegmentCursor* c, uint64_t n) {
  return SegmentCursor{c->ptr, n < c->left ? (uint32_t)n : c->left, 0};
}

}  // namespace vex
