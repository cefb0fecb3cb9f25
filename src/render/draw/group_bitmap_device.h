// The bitmap device that transparency groups and reflow's form pictures draw
// into: over a raster of their own, never flushed on its own.
#pragma once

#include <cstring>

#include "raster/bitmap_device.h"

namespace vex {

// No target, no backdrop, never flushed progressively; knockout groups write
// covered pixels instead of blending. The drawing goes straight over the
// raster's own content (the backdrop copied into it, or transparent), so
// colours blend against the real backdrop and translucent paint over a
// transparent one keeps its colour; the flush hands the pixels back to the
// raster. `drew` notes whether anything was drawn.
class GroupBitmapDevice : public BitmapDeviceBase {
 public:
  GroupBitmapDevice(Raster32* raster, bool knockout)
      : BitmapDeviceBase(raster != nullptr ? raster->width : 0, raster != nullptr ? raster->height : 0, 0),
        out(raster) {
    flags = kHold | (knockout ? static_cast<uint32_t>(kDirectWrite) : 0u);
    if (out != nullptr) copyRows(work, *out);
    // Each object of a knockout group lays over the group's backdrop, which
    // the raster keeps until the one flush at the end.
    if (knockout && out != nullptr && out->width == width && out->height == height) knockoutBase = out;
  }
  void flush() override {
    if (!isDirty() || out == nullptr) return;
    drew = true;
    copyRows(*out, work);
  }
  bool drew = false;

 private:
  // Rows of the common size; nothing when either side has no pixels.
  static void copyRows(Raster32& to, const Raster32& from) {
    if (to.pixels == nullptr || from.pixels == nullptr) return;
    const int32_t w = to.width < from.width ? to.width : from.width;
    const int32_t h = to.height < from.height ? to.height : from.height;
    if (w <= 0 || h <= 0) return;
    for (int32_t y = 0; y < h; ++y) std::memcpy(to.rowAt(y), from.rowAt(y), static_cast<size_t>(w) * 4);
  }
  Raster32* out;
};

}  // namespace vex
