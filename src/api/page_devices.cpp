/*
 * Builds a renderer device over the caller's target and narrows its topmost state to the given
 * clip before anything is drawn.
 */
#include "api/page_devices.h"

#include "render/draw/gray_device.h"
#include "render/draw/rgba_device.h"

namespace vex {

bool pageRenderAvailable() { return true; }

std::unique_ptr<RenderDeviceBase> newRgbaPageDevice(BitmapDeviceBase* target, int32_t mode, const FixedRect& clip) {
  if (target == nullptr) return nullptr;
  auto device = std::make_unique<RgbaDevice>(target, mode);
  if (device->top != nullptr) device->top->clipBox = clip;
  return device;
}

std::unique_ptr<RenderDeviceBase> newGrayPageDevice(Raster16* target, int32_t mode, const FixedRect& clip) {
  if (target == nullptr) return nullptr;
  auto device = std::make_unique<GrayDevice>();
  device->imageMode = mode;
  device->setTarget(target);
  // A device without a top entry is still returned, only without the clip; the target is set
  // before this is looked at.
  if (device->top != nullptr) device->top->clipBox = clip;
  return device;
}

}  // namespace vex
