/*
 * Locks the pixels of Android bitmaps for native code and lets 32-bit drawing work on the 16-bit
 * formats too. A caller locks, draws into the raster from rasterFromBmp, calls packRaster while
 * the pixels are still locked, and unlocks last. The lock functions fill their outputs only on
 * success and undo their own lock on a late failure, so an unlock is owed only after true.
 */
#include "jni/bmp_lock.h"

#include <android/bitmap.h>

#include "jni/jni_support.h"

namespace vex {

bool lockBitmap(JNIEnv* env, jobject bitmap, BmpLock* out) {
  if (env == nullptr || bitmap == nullptr) return false;
  AndroidBitmapInfo info;
  if (AndroidBitmap_getInfo(env, bitmap, &info) != ANDROID_BITMAP_RESULT_SUCCESS) return false;
  // Dividing by 4 keeps a row of 4-byte pixels within int32_t: the widest allowed, 536870911,
  // gives 2147483644 bytes.
  if (info.width == 0 || info.height == 0 || info.width > INT32_MAX / 4 || info.height > INT32_MAX ||
      info.stride > INT32_MAX) {
    return false;
  }
  int32_t format;
  switch (info.format) {
    case ANDROID_BITMAP_FORMAT_RGB_565: format = PIXEL_RGB_565; break;
    case ANDROID_BITMAP_FORMAT_RGBA_4444: format = PIXEL_RGBA_4444; break;
    case ANDROID_BITMAP_FORMAT_A_8: return false;
    default: format = PIXEL_RGBA_8888; break;
  }
  // A 100-pixel RGB_565 row takes 200 bytes, so a stride of 199 is refused below.
  const int64_t rowBytes = static_cast<int64_t>(info.width) * (format == PIXEL_RGBA_8888 ? 4 : 2);
  if (info.stride < rowBytes) return false;
  void* pixels = nullptr;
  if (AndroidBitmap_lockPixels(env, bitmap, &pixels) != ANDROID_BITMAP_RESULT_SUCCESS) return false;
  // The lock call succeeded, so it must be paired with an unlock even though there is nothing to
  // draw into.
  if (pixels == nullptr) {
    AndroidBitmap_unlockPixels(env, bitmap);
    return false;
  }
  *out = {static_cast<int32_t>(info.width), static_cast<int32_t>(info.height), static_cast<int32_t>(info.stride),
          format, static_cast<uint8_t*>(pixels), bitmap};
  return true;
}

void unlockBitmap(JNIEnv* env, jobject bitmap) {
  if (env != nullptr && bitmap != nullptr) AndroidBitmap_unlockPixels(env, bitmap);
}

bool lockGrayBitmap(JNIEnv* env, jobject bitmap, uint8_t** pixels, int32_t* width, int32_t* height,
                    int32_t* stride) {
  if (env == nullptr || bitmap == nullptr) return false;
  AndroidBitmapInfo info;
  if (AndroidBitmap_getInfo(env, bitmap, &info) != ANDROID_BITMAP_RESULT_SUCCESS) return false;
  if (info.width == 0 || info.height == 0 || info.format != ANDROID_BITMAP_FORMAT_A_8 ||
      info.stride < info.width || info.width > INT32_MAX || info.height > INT32_MAX || info.stride > INT32_MAX) {
    return false;
  }
  void* p = nullptr;
  if (AndroidBitmap_lockPixels(env, bitmap, &p) != ANDROID_BITMAP_RESULT_SUCCESS) return false;
  if (p == nullptr) {
    AndroidBitmap_unlockPixels(env, bitmap);
    return false;
  }
  *pixels = static_cast<uint8_t*>(p);
  *width = static_cast<int32_t>(info.width);
  *height = static_cast<int32_t>(info.height);
  *stride = static_cast<int32_t>(info.stride);
  return true;
}

std::unique_ptr<Raster32> rasterFromBmp(const BmpLock& lock) {
  if (lock.pixels == nullptr) return nullptr;
  if (lock.format == PIXEL_RGBA_8888) {
    // The view points into the locked pixels, so it must not be used after the bitmap is unlocked.
    return std::make_unique<Raster32View>(lock.pixels, lock.width, lock.height, lock.stride);
  }
  auto raster = std::make_unique<Raster32>();
  if (!raster->init(lock.width, lock.height)) return nullptr;
  // Drawing changes only this copy; without a later packRaster the bitmap keeps its old pixels.
  unpackSurface(lock.surface(), raster->pixels, raster->stride, raster->width, raster->height);
  return raster;
}

void packRaster(const BmpLock& lock, const Raster32& raster) {
  if (lock.format == PIXEL_RGBA_8888 || raster.pixels == nullptr) return;
  packSurface(lock.surface(), raster.pixels, raster.stride, raster.width, raster.height);
}

}  // namespace vex
