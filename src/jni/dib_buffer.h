// The record behind a Java DIB handle: one block holding a 16-byte header
// (width, height, pixel capacity) and then R, G, B, A pixels in rows of
// 4 x width bytes. A resize may move the block, so Java replaces its handle
// with the result of every call that can resize.
#pragma once

#include <cstdint>

#include "jni/pixel_surface.h"

namespace vex {

struct DibBuffer {
  int32_t width;
  int32_t height;
  uint32_t capacity;  // bytes of pixels the block holds
  uint32_t reserved;
  uint8_t* pixels() { return reinterpret_cast<uint8_t*>(this + 1); }
  PixelSurface surface() {
    return {pixels(), width, height, 4 * static_cast<int64_t>(width), PIXEL_RGBA_8888};
  }
};
static_assert(sizeof(DibBuffer) == 16, "the pixels start 16 bytes into the block");

// Largest pixel area of a DIB: its byte count must stay a positive 32-bit
// value so that every row and pixel offset fits the engine's counts.
constexpr int64_t kMaxDibBytes = 0x7FFFFFF0;

// The DIB for a w x h picture: dib itself when its capacity suffices (only
// width and height change, pixels are kept), else the block resized (made
// when dib is null). Null when the size is negative or past kMaxDibBytes, or
// the block cannot be resized; the old block is then freed.
DibBuffer* dibGet(DibBuffer* dib, int32_t w, int32_t h);

// Every pixel's R, G and B become (306 R + 601 G + 117 B) >> 10.
void dibMakeGray(DibBuffer* dib);

}  // namespace vex
