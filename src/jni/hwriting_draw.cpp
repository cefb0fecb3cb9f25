#include "jni/hwriting_draw.h"

#include "jni/bmp_lock.h"
#include "raster/bitmap_device.h"
#include "viewer/hwriting_canvas.h"

namespace vex {

void drawHandwriting(const HWritingCanvas& canvas, const BmpLock& bitmap) {
  std::unique_ptr<Raster32> target = rasterFromBmp(bitmap);
  if (target == nullptr) return;
  // The bitmap holds R, G, B, A: the ink's red (the canvas colour's bits
  // 16-23) goes first.
  const uint32_t c = canvas.colour();
  const uint32_t word = (c & 0xFF00FF00u) | (c >> 16 & 0xFF) | (c & 0xFF) << 16;
  {
    BitmapDeviceBase device(target.get());
    device.flags |= BitmapDeviceBase::kHold;
    const int32_t origin[2] = {0, 0};
    device.fillMask(origin, &canvas.mask(), &word);
    device.flush();
  }
  packRaster(bitmap, *target);
}

}  // namespace vex
