#include "api/page_devices.h"

namespace vex {

// The renderer is not part of this build yet.
bool pageRenderAvailable() { return false; }

std::unique_ptr<RenderDeviceBase> newRgbaPageDevice(BitmapDeviceBase* target, int32_t mode, const FixedRect& clip) {
  (void)target, (void)mode, (void)clip;
  return nullptr;
}

std::unique_ptr<RenderDeviceBase> newGrayPageDevice(Raster16* target, int32_t mode, const FixedRect& clip) {
  (void)target, (void)mode, (void)clip;
  return nullptr;
}

}  // namespace vex
