// The record behind a Java BMP handle: an Android bitmap whose pixels stay
// locked from BMP.get to BMP.free, in one of three formats, and the 32-bit
// raster through which the engine draws into any of them.
#pragma once

#include <jni.h>

#include <cstdint>
#include <memory>

#include "jni/pixel_surface.h"
#include "raster/raster32.h"

namespace vex {

struct BmpLock {
  int32_t width;
  int32_t height;
  int32_t stride;
  int32_t format;  // PIXEL_RGBA_8888, PIXEL_RGB_565 or PIXEL_RGBA_4444
  uint8_t* pixels;
  // A global reference: BMP.free unlocks the bitmap that was locked, on any
  // thread, whatever object Java passes then.
  jobject bitmap;

  PixelSurface surface() const { return {pixels, width, height, stride, format}; }
};

// Describes and locks a bitmap: RGBA_8888 (and formats other than the
// 16-bit ones) need a stride of 4 x width, RGB_565 and RGBA_4444 2 x width;
// A_8 is refused. On success the pixels are locked and out
// filled (its bitmap field a local reference: callers that keep the record
// make it global). False leaves nothing locked.
bool lockBitmap(JNIEnv* env, jobject bitmap, BmpLock* out);
void unlockBitmap(JNIEnv* env, jobject bitmap);

// Locks an A_8 bitmap (stride at least the width): its pixels, size and stride.
bool lockGrayBitmap(JNIEnv* env, jobject bitmap, uint8_t** pixels, int32_t* width, int32_t* height,
                    int32_t* stride);

// A 32-bit raster over the bitmap: a view of its pixels for RGBA_8888, an
// unpacked copy for the 16-bit formats (packed back by packRaster). Null when
// the copy cannot be allocated.
std::unique_ptr<Raster32> rasterFromBmp(const BmpLock& lock);
// For the 16-bit formats, packs the raster into the bitmap over the smaller
// of the two sizes; nothing for RGBA_8888 (the raster is the pixels).
void packRaster(const BmpLock& lock, const Raster32& raster);

}  // namespace vex
