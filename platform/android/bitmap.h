/* The desktop stand-in for the Android bitmap interface the engine uses: the
   bitmap description, the pixel format and result codes, and the three calls
   that describe, lock and unlock a Java Bitmap's pixels. The implementation
   (platform/android_bitmap) works over the desktop android.graphics.Bitmap
   class of platform/java. */
#ifndef VEX_PLATFORM_ANDROID_BITMAP_H
#define VEX_PLATFORM_ANDROID_BITMAP_H

#include <jni.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum AndroidBitmapFormat {
  ANDROID_BITMAP_FORMAT_NONE = 0,
  ANDROID_BITMAP_FORMAT_RGBA_8888 = 1,
  ANDROID_BITMAP_FORMAT_RGB_565 = 4,
  ANDROID_BITMAP_FORMAT_RGBA_4444 = 7,
  ANDROID_BITMAP_FORMAT_A_8 = 8,
};

enum {
  ANDROID_BITMAP_RESULT_SUCCESS = 0,
  ANDROID_BITMAP_RESULT_BAD_PARAMETER = -1,
  ANDROID_BITMAP_RESULT_JNI_EXCEPTION = -2,
  ANDROID_BITMAP_RESULT_ALLOCATION_FAILED = -3,
};

typedef struct {
  uint32_t width;
  uint32_t height;
  uint32_t stride; /* bytes from one row to the next */
  int32_t format;  /* an AndroidBitmapFormat */
  uint32_t flags;
} AndroidBitmapInfo;

/* Fills info; BAD_PARAMETER for a null bitmap or info. */
int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info);
/* The pixel address, valid until the matching unlock. */
int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** addrPtr);
int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap);

#ifdef __cplusplus
}
#endif

#endif
