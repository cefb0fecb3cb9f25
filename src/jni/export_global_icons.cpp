// Global.drawAnnotIcon: the note and attachment icons drawn into a bitmap
// for the application's own menus.
#include <memory>

#include "annots/annot_icons.h"
#include "base/geometry.h"
#include "jni/bmp_lock.h"
#include "jni/jni_support.h"
#include "raster/bitmap_device.h"

using namespace vex;

namespace {

constexpr int32_t kIconText = 1;
constexpr int32_t kIconFileAttachment = 17;

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Global_drawAnnotIcon(JNIEnv* env, jclass, jint type, jint icon,
                                                                    jobject bmp) {
  if (icon < 0 || bmp == nullptr) return JNI_FALSE;
  if (!((type == kIconText && icon <= 15) || (type == kIconFileAttachment && icon <= 4))) return JNI_FALSE;
  BmpLock lock;
  if (!lockBitmap(env, bmp, &lock)) return JNI_FALSE;
  bool drawn = false;
  if (std::unique_ptr<Raster32> raster = rasterFromBmp(lock)) {
    {
      // Icon space (x, y) lands at pixel (2x + 4, 44 - 2y) whatever the
      // bitmap's size, composed over the bitmap's pixels.
      const Matrix m{fixedFromInt(2), 0, 0, fixedFromInt(-2), fixedFromInt(4), fixedFromInt(44)};
      BitmapDevice device(raster.get());
      if (type == kIconText)
        drawTextIcon(icon, m, &device);
      else
        drawAttachmentIcon(icon == 4 ? 0 : icon, m, &device);
      device.flush();
      drawn = true;
    }
    packRaster(lock, *raster);
  }
  unlockBitmap(env, bmp);
  return drawn ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
