// BMP exports: an Android bitmap locked for the life of the handle, with
// copies into DIBs, fills, alpha and colour operations and the raw dump.
#include <new>

#include "jni/bmp_lock.h"
#include "jni/dib_buffer.h"
#include "jni/jni_support.h"
#include "jni/raw_dump.h"

using namespace vex;

extern "C" {

// The pixel lock and a global reference both outlive this call, so later calls can use the
// record's pixels directly. Each handle given out here has to go through BMP.free, which undoes
// both.
JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_BMP_get(JNIEnv* env, jclass, jobject bitmap) {
  if (bitmap == nullptr) return 0;
  BmpLock lock;
  if (!lockBitmap(env, bitmap, &lock)) return 0;
  // The nothrow form gives null when memory runs out, so no C++ exception travels out through the
  // JNI boundary.
  BmpLock* record = new (std::nothrow) BmpLock(lock);
  // The reference passed in is only good for this call, so the record needs a global one. A failed
  // allocation also leaves global null, which lets the one branch below undo either failure.
  jobject global = record != nullptr ? env->NewGlobalRef(bitmap) : nullptr;
  if (global == nullptr) {
    javaFailed(env);
    delete record;
    unlockBitmap(env, bitmap);
    return 0;
  }
  record->bitmap = global;
  return toHandle(record);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_BMP_free(JNIEnv* env, jclass, jobject, jlong bmp) {
  // The handle is taken out first, so the record is no longer reachable through it while it is
  // torn down.
  auto b = takeHandle<BmpLock>(bmp);
  if (b == nullptr) return;
  // The unlock needs a live reference to the bitmap, so it comes before DeleteGlobalRef.
  unlockBitmap(env, b->bitmap);
  env->DeleteGlobalRef(b->bitmap);
  b->pixels = nullptr;
  delete b;
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_BMP_drawToDIB(JNIEnv*, jclass, jlong bmp, jlong dib, jint x, jint y) {
  auto b = fromHandle<BmpLock>(bmp);
  auto d = fromHandle<DibBuffer>(dib);
  if (b != nullptr && d != nullptr) copySurface(b->surface(), d->surface(), x, y);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_BMP_drawRect(JNIEnv*, jclass, jlong bmp, jint color, jint x, jint y,
                                                        jint w, jint h, jint mode) {
  // The cast keeps the bits of Java's signed colour: -1 arrives as 0xFFFFFFFF.
  if (auto b = fromHandle<BmpLock>(bmp)) fillSurfaceRect(b->surface(), static_cast<uint32_t>(color), x, y, w, h, mode);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_BMP_mulAlpha(JNIEnv*, jclass, jlong bmp) {
  if (auto b = fromHandle<BmpLock>(bmp)) multiplySurfaceAlpha(b->surface());
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_BMP_invert(JNIEnv*, jclass, jlong bmp) {
  if (auto b = fromHandle<BmpLock>(bmp)) invertSurface(b->surface());
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_BMP_saveRaw(JNIEnv* env, jclass, jlong bmp, jstring path) {
  auto b = fromHandle<BmpLock>(bmp);
  if (b == nullptr || path == nullptr) return JNI_FALSE;
  JavaUtf8 p(env, path);
  return p.get() != nullptr && saveRawDump(p.get(), b->surface()) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_BMP_restoreRaw(JNIEnv* env, jclass, jlong bmp, jstring path) {
  auto b = fromHandle<BmpLock>(bmp);
  if (b == nullptr || path == nullptr || b->pixels == nullptr) return JNI_FALSE;
  JavaUtf8 p(env, path);
  RawDumpReader reader(p.get());
  if (!reader.ok()) return JNI_FALSE;
  const RawDumpHeader& h = reader.header();
  // The pixels are read straight into the bitmap's memory without conversion, so the layouts must
  // agree exactly. A 100 x 50 dump with stride 400 is refused for a bitmap of stride 416, where
  // each row would otherwise land 16 bytes further off than the one before.
  if (h.width != b->width || h.height != b->height || h.stride != b->stride || h.format != b->format) return JNI_FALSE;
  return reader.readPixels(b->pixels) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
