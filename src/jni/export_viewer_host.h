// The viewer's host interfaces over JNI: the application's listener object
// (its methods looked up by name at every call, exceptions from them
// cleared), the block bitmaps made and recycled through
// android.graphics.Bitmap, and BMP handles and A_8 bitmaps as the targets
// cells are drawn into. Each works over the calling thread's environment.
#pragma once

#include <jni.h>

#include "jni/bmp_lock.h"
#include "viewer/viewer_host.h"

namespace vex {

class JniViewerListener : public ViewerListener {
 public:
  // canvas: the android.graphics.Canvas handed to "Draw" (may be null).
  JniViewerListener(JNIEnv* env, jobject listener, jobject canvas = nullptr)
      : env_(env), listener_(listener), canvas_(canvas) {}
  void render(VNCache* cell) override;
  void dealloc(VNCache* cell) override;
  void blockRender(VNBlock* block) override;
  void blockDealloc(VNBlock* block) override;
  bool draw(VNBlock* block, const int32_t src[4], const int32_t dst[4]) override;

 private:
  void callWithHandle(const char* name, jlong handle);
  JNIEnv* env_;
  jobject listener_;
  jobject canvas_;
};

class JniBlockBitmapHost : public BlockBitmapHost {
 public:
  explicit JniBlockBitmapHost(JNIEnv* env) : env_(env) {}
  void* newBitmap(int32_t w, int32_t h, void* config) override;
  std::unique_ptr<Raster32> lockColour(void* bitmap) override;
  void unlockColour(void* bitmap, const Raster32& raster, bool pack) override;
  bool lockGray(void* bitmap, GrayPixels* out) override;
  void unlockGray(void* bitmap) override;
  void discard(void* bitmap) override;
  void* keep(void* bitmap) override;
  void discardKept(void* kept) override;
  void releaseObject(void* kept) override;

 private:
  JNIEnv* env_;
  BmpLock colour_{};  // the colour bitmap locked last
};

// A BMP handle's locked bitmap as a cell target.
class BmpCellTarget : public CellTarget {
 public:
  explicit BmpCellTarget(BmpLock* bmp) : bmp_(bmp) {}
  int32_t width() const override { return bmp_->width; }
  int32_t height() const override { return bmp_->height; }
  void copy(const Raster32& cell, int32_t x, int32_t y) override;
  void copyScaled(const Raster32& cell, int32_t x, int32_t y, int32_t w, int32_t h) override;
  void fillWhite(int32_t x, int32_t y, int32_t w, int32_t h) override;

 private:
  BmpLock* bmp_;
};

// An A_8 bitmap locked for the life of the holder (or until unlock).
class GrayBitmapLock {
 public:
  GrayBitmapLock(JNIEnv* env, jobject bitmap);
  ~GrayBitmapLock() { unlock(); }
  GrayBitmapLock(const GrayBitmapLock&) = delete;
  GrayBitmapLock& operator=(const GrayBitmapLock&) = delete;
  bool ok() const { return locked_; }
  const GrayPixels& pixels() const { return pixels_; }
  void unlock();

 private:
  JNIEnv* env_;
  jobject bitmap_;
  GrayPixels pixels_;
  bool locked_ = false;
};

}  // namespace vex
