// The RGBA device the document layer asks for when it draws one annotation
// into a bitmap: it owns its bitmap device and writes the pixels when it is
// deleted.
#include "render/draw/standalone_device.h"

#include "raster/bitmap_device.h"

namespace vex {

namespace {

// The bitmap device comes first so that it exists before the RGBA device
// that paints into it, and goes after it.
struct OwnedBitmap {
  explicit OwnedBitmap(Raster32* target, bool swapRB)
      : bitmap(swapRB ? static_cast<BitmapDeviceBase*>(new BitmapDevice(target))
                      : new BitmapDeviceBase(target)) {}
  ~OwnedBitmap() { delete bitmap; }
  BitmapDeviceBase* bitmap;
};

class StandaloneRgbaDevice : private OwnedBitmap, public RgbaDevice {
 public:
  StandaloneRgbaDevice(Raster32* target, bool swapRB) : OwnedBitmap(target, swapRB), RgbaDevice(bitmap, 1) {}
  ~StandaloneRgbaDevice() override { bitmap->flush(); }
};

}  // namespace

RenderDeviceBase* newStandaloneRgbaDevice(Raster32* target, bool swapRB) {
  if (target == nullptr) return nullptr;
  return new StandaloneRgbaDevice(target, swapRB);
}

}  // namespace vex
