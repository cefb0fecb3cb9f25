// An RGBA render device that owns its bitmap device: what the document layer
// asks for to draw one annotation into a bitmap. Deleting it writes the
// pixels into the target.
#pragma once

#include "document/services/content_services.h"
#include "render/draw/rgba_device.h"

namespace vex {

class Raster32;

// swapRB: the target holds R, G, B, A. Null without a target.
RenderDeviceBase* newStandaloneRgbaDevice(Raster32* target, bool swapRB);

}  // namespace vex
