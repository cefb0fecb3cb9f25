// The bitmap device that transparency groups and reflow's form pictures draw
// into: over a raster of their own, never flushed on its own.
#pragma once

#include "raster/bitmap_device.h"

namespace vex {

// No target, no backdrop, never flushed progressively; knockout groups write
// covered pixels instead of blending. The raster is the device's target; its
// content at construction is the backdrop over which the drawing is
// composited at the flush. `drew` notes whether anything was drawn.
class GroupBitmapDevice : public BitmapDeviceBase {
 public:
  GroupBitmapDevice(Raster32* raster, bool knockout) : BitmapDeviceBase(raster, false, true, 0) {
    flags = kHold | (knockout ? static_cast<uint32_t>(kDirectWrite) : 0u);
  }
  void flush() override {
    if (isDirty()) drew = true;
    BitmapDeviceBase::flush();
  }
  bool drew = false;
};

}  // namespace vex
