// DIB exports: the engine-owned RGBA buffer pages render into, with its
// copies, fills, raw dump and the upload as an OpenGL ES texture.
#include <GLES2/gl2.h>

#include <cstring>

#include "base/mem.h"
#include "jni/bmp_lock.h"
#include "jni/dib_buffer.h"
#include "jni/jni_support.h"
#include "jni/raw_dump.h"
#include "raster/raster32.h"

using namespace vex;

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_DIB_get(JNIEnv*, jclass, jlong dib, jint w, jint h) {
  // 0 asks for a new buffer; any other handle must be a live DIB.
  auto old = fromHandle<DibBuffer>(dib);
  if (dib != 0 && old == nullptr) return 0;
  return replaceHandle(dib, dibGet(old, w, h));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_DIB_free(JNIEnv*, jclass, jlong dib) { memFree(takeHandle<DibBuffer>(dib)); }

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_DIB_glGenTexture(JNIEnv*, jclass, jlong dib, jboolean linear) {
  auto d = fromHandle<DibBuffer>(dib);
  if (d == nullptr) return -1;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows are 4 x width bytes: always 4-byte aligned.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, d->width, d->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, d->pixels());
  glBindTexture(GL_TEXTURE_2D, 0);
  return static_cast<jint>(name);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_DIB_drawToDIB(JNIEnv*, jclass, jlong src, jlong dst, jint x, jint y) {
  auto s = fromHandle<DibBuffer>(src);
  auto d = fromHandle<DibBuffer>(dst);
  if (s != nullptr && d != nullptr) copySurface(s->surface(), d->surface(), x, y);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_DIB_drawToBmp(JNIEnv*, jclass, jlong dib, jlong bmp, jint x, jint y) {
  auto d = fromHandle<DibBuffer>(dib);
  auto b = fromHandle<BmpLock>(bmp);
  if (d != nullptr && b != nullptr) copySurface(d->surface(), b->surface(), x, y);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_DIB_drawToBmp2(JNIEnv*, jclass, jlong dib, jlong bmp, jint x, jint y,
                                                          jint w, jint h) {
  auto d = fromHandle<DibBuffer>(dib);
  auto b = fromHandle<BmpLock>(bmp);
  if (d == nullptr || b == nullptr || b->pixels == nullptr) return;
  std::unique_ptr<Raster32> target = rasterFromBmp(*b);
  if (!target) return;
  Raster32View source(d->pixels(), d->width, d->height, 4 * d->width);
  if (x == 0 && y == 0 && w == d->width && h == d->height) {
    // Unscaled: the DIB's pixels replace the top-left corner.
    const ClipSpan cols = clipSpan(0, w, target->width);
    const ClipSpan rows = clipSpan(0, h, target->height);
    for (int32_t r = 0; r < rows.count; r++) {
      std::memcpy(target->rowAt(r), source.rowAt(r), static_cast<size_t>(cols.count) * 4);
    }
  } else {
    const FixedRect rect{fixedFromInt(x), fixedFromInt(y), fixedWrapAdd(fixedFromInt(x), fixedFromInt(w)),
                         fixedWrapAdd(fixedFromInt(y), fixedFromInt(h))};
    Raster32::drawScaledThreaded(&source, rect, target.get());
  }
  packRaster(*b, *target);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_DIB_drawRect(JNIEnv*, jclass, jlong dib, jint color, jint x, jint y,
                                                        jint w, jint h, jint mode) {
  if (auto d = fromHandle<DibBuffer>(dib)) fillSurfaceRect(d->surface(), static_cast<uint32_t>(color), x, y, w, h, mode);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_DIB_makeGray(JNIEnv*, jclass, jlong dib) {
  dibMakeGray(fromHandle<DibBuffer>(dib));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_DIB_saveRaw(JNIEnv* env, jclass, jlong dib, jstring path) {
  auto d = fromHandle<DibBuffer>(dib);
  if (d == nullptr || path == nullptr) return JNI_FALSE;
  JavaUtf8 p(env, path);
  return p.get() != nullptr && saveRawDump(p.get(), d->surface()) ? JNI_TRUE : JNI_FALSE;
}

// A dump is taken only when it is a DIB dump (format 0, stride 4 x width:
// rows with another stride would not line up with the DIB's) and the file
// holds all of its pixels; otherwise the DIB stays as it was.
JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_DIB_restoreRaw(JNIEnv* env, jclass, jlong dib, jstring path,
                                                           jintArray size) {
  if (path == nullptr || size == nullptr) return dib;
  const jsize sizeLength = env->GetArrayLength(size);
  if (javaFailed(env) || sizeLength < 2) return dib;
  JavaUtf8 p(env, path);
  RawDumpReader reader(p.get());
  if (!reader.ok()) return dib;
  const RawDumpHeader& h = reader.header();
  if (h.format != PIXEL_RGBA_8888 || static_cast<int64_t>(h.stride) != 4 * static_cast<int64_t>(h.width)) return dib;
  auto d = fromHandle<DibBuffer>(dib);
  // A handle other than 0 must be a live DIB: a stale one is not grown again.
  if (dib != 0 && d == nullptr) return dib;
  if (d == nullptr || d->width != h.width || d->height != h.height) {
    const size_t bytes = static_cast<size_t>(reader.pixelBytes());
    auto* grown = static_cast<DibBuffer*>(memRealloc(d, bytes + sizeof(DibBuffer)));
    if (grown == nullptr) return dib;
    d = grown;
    d->width = h.width;
    d->height = h.height;
    d->capacity = static_cast<uint32_t>(bytes);
    d->reserved = 0;
  }
  // The file's size was checked; a read that still comes up short (the file
  // changed meanwhile) leaves defined pixels.
  if (!reader.readPixels(d->pixels())) std::memset(d->pixels(), 0, static_cast<size_t>(reader.pixelBytes()));
  const jint wh[2] = {h.width, h.height};
  env->SetIntArrayRegion(size, 0, 2, wh);
  javaFailed(env);
  return replaceHandle(dib, d);
}

}  // extern "C"
