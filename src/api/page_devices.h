// The render devices the page exports draw through: the RGBA device over a
// bitmap device and the gray device over a 16-bit raster, made by the
// renderer. A maker answers null only without a target.
#pragma once

#include <cstdint>
#include <memory>

#include "base/geometry.h"
#include "document/services/content_services.h"

namespace vex {

class BitmapDeviceBase;
class Raster16;

// Whether this build can render pages at all (it can).
bool pageRenderAvailable();

// mode is the render mode the application passes (how images are drawn);
// clip the device's initial clip box in pixels.
std::unique_ptr<RenderDeviceBase> newRgbaPageDevice(BitmapDeviceBase* target, int32_t mode, const FixedRect& clip);
std::unique_ptr<RenderDeviceBase> newGrayPageDevice(Raster16* target, int32_t mode, const FixedRect& clip);

}  // namespace vex
