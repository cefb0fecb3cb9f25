// Page reflow exports: collecting and laying out a page for a column width,
// drawing the layout into a DIB (on white) or an Android bitmap (over its
// pixels) at an offset, and the per-character getters and text of ranges.
#include <cstring>
#include <memory>

#include "api/page_handle.h"
#include "api/page_reflow_api.h"
#include "base/grow_array.h"
#include "jni/bmp_lock.h"
#include "jni/dib_buffer.h"
#include "jni/jni_support.h"
#include "raster/bitmap_device.h"
#include "text/reflow/reflow_draw.h"

using namespace vex;

namespace {

// Turns the page's hold into one that points at the reflower, so the layout stays held while the
// caller keeps the result. The pointer is read before the move, after which p must not be used.
// Callers test for null, the result for a page without a layout.
HandleUse<const PageReflower> reflowerOf(jlong page) {
  auto p = pageRecords(page);
  const PageReflower* r = apiReflower(p);
  return std::move(p).keep(r);
}

// On false, out holds nothing usable, which is why the getters below read info after testing the
// result.
bool charInfo(jlong page, jint para, jint index, ReflowCharInfo* out) {
  auto r = reflowerOf(page);
  return r != nullptr && reflowCharInfo(r, para, index, out);
}

FixedPoint originOf(jfloat x, jfloat y) { return {floatToFixed(x), floatToFixed(y)}; }

}  // namespace

extern "C" {

// The drawing exports and the getters work on the reflower reached through apiReflower, and fail
// or answer 0 or null while there is none.
JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_Page_reflowStart(JNIEnv*, jclass, jlong page, jfloat width, jfloat scale,
                                                              jboolean images) {
  auto p = pageRecords(page);
  if (p == nullptr) return 0;
  return fixedToJFloat(apiReflowStart(p, floatToFixed(width), floatToFixed(scale), images != 0));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_reflow(JNIEnv*, jclass, jlong page, jlong dib, jfloat x,
                                                           jfloat y) {
  auto p = pageRecords(page);
  auto d = fromHandle<DibBuffer>(dib);
  // Tested before the fill, so a page without a layout leaves the DIB's pixels alone.
  if (p == nullptr || d == nullptr || apiReflower(p) == nullptr) return JNI_FALSE;
  // The byte count is worked out in 64 bits: 30000 by 20000 pixels need 2,400,000,000 bytes, more
  // than a signed 32-bit integer can hold.
  std::memset(d->pixels(), 0xFF, static_cast<size_t>(4 * static_cast<int64_t>(d->width) * d->height));
  Raster32View view(d->pixels(), d->width, d->height, 4 * d->width);
  BitmapDevice bitmap(&view, 0xFFFFFFFFu);
  return apiDrawReflow(p, &bitmap, originOf(x, y)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_reflowToBmp(JNIEnv* env, jclass, jlong page, jobject bmp,
                                                                jfloat x, jfloat y) {
  auto p = pageRecords(page);
  if (p == nullptr || bmp == nullptr || apiReflower(p) == nullptr) return JNI_FALSE;
  BmpLock lock;
  if (!lockBitmap(env, bmp, &lock)) return JNI_FALSE;
  // Stays false when no raster can be made from the locked bitmap; control then still reaches the
  // unlock.
  bool done = false;
  if (std::unique_ptr<Raster32> raster = rasterFromBmp(lock)) {
    {
      // Over the bitmap's own pixels: where nothing is drawn they stay.
      BitmapDevice bitmap(raster.get());
      done = apiDrawReflow(p, &bitmap, originOf(x, y));
    }
    // The inner block has ended the device by now, so the raster is packed after the device is
    // finished with it. Packing does not depend on done: whatever was drawn before a failure
    // reaches the bitmap too.
    packRaster(lock, *raster);
  }
  unlockBitmap(env, bmp);
  return done ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_reflowGetParaCount(JNIEnv*, jclass, jlong page) {
  auto r = reflowerOf(page);
  return r != nullptr ? reflowParagraphCount(r) : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_reflowGetCharCount(JNIEnv*, jclass, jlong page, jint para) {
  auto r = reflowerOf(page);
  const int32_t n = r != nullptr ? reflowCharCount(r, para) : 0;
  // A negative count is turned into 0, so Java can use the result as a loop bound.
  return n > 0 ? n : 0;
}

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_Page_reflowGetCharWidth(JNIEnv*, jclass, jlong page, jint para,
                                                                     jint index) {
  ReflowCharInfo info;
  return charInfo(page, para, index, &info) ? fixedToJFloat(info.width) : 0;
}

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_Page_reflowGetCharHeight(JNIEnv*, jclass, jlong page, jint para,
                                                                      jint index) {
  ReflowCharInfo info;
  return charInfo(page, para, index, &info) ? fixedToJFloat(info.height) : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_reflowGetCharColor(JNIEnv*, jclass, jlong page, jint para,
                                                                   jint index) {
  ReflowCharInfo info;
  return charInfo(page, para, index, &info) ? static_cast<jint>(info.color) : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_reflowGetCharUnicode(JNIEnv*, jclass, jlong page, jint para,
                                                                     jint index) {
  ReflowCharInfo info;
  return charInfo(page, para, index, &info) ? info.unicode : 0;
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_reflowGetCharFont(JNIEnv* env, jclass, jlong page, jint para,
                                                                     jint index) {
  ReflowCharInfo info;
  if (!charInfo(page, para, index, &info) || info.fontName == nullptr) return nullptr;
  return newJavaString(env, info.fontName);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Page_reflowGetCharRect(JNIEnv* env, jclass, jlong page, jint para,
                                                                  jint index, jfloatArray out) {
  auto r = reflowerOf(page);
  FixedRect rect;
  if (r == nullptr || !reflowCharRect(r, para, index, &rect)) return;
  const float v[4] = {fixedToJFloat(rect.x0), fixedToJFloat(rect.y0), fixedToJFloat(rect.x1), fixedToJFloat(rect.y1)};
  writeFloats(env, out, v, 4);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_reflowGetText(JNIEnv* env, jclass, jlong page, jint para0,
                                                                 jint index0, jint para1, jint index1) {
  // Both ends are inclusive. With paragraphs abc and de, the range from paragraph 0, index 1 to
  // paragraph 1, index 0 gives b, c, a line end, d and a line end.
  auto r = reflowerOf(page);
  if (r == nullptr) return nullptr;
  const int32_t paras = reflowParagraphCount(r);
  // Paragraph indices outside the layout give null; a range running
  // backwards gives the empty text.
  if (para0 < 0 || para0 >= paras || para1 < 0 || para1 >= paras) return nullptr;
  GrowArray<uint16_t> text;
  for (int32_t p = para0; p <= para1; ++p) {
    const int32_t count = reflowCharCount(r, p);
    // index0 is checked against the first paragraph and index1 against the last, at the time the
    // loop gets there; a bad index1 therefore discards text already collected.
    if ((p == para0 && (index0 < 0 || index0 >= count)) || (p == para1 && (index1 < 0 || index1 >= count)))
      return nullptr;
    const int32_t first = p == para0 ? index0 : 0;
    // An empty paragraph between the ends has count 0, so last is -1, the inner loop does not run
    // and only the line end is added.
    const int32_t last = p == para1 ? index1 : count - 1;
    for (int32_t i = first; i <= last; ++i) {
      ReflowCharInfo info;
      if (!reflowCharInfo(r, p, i, &info)) return nullptr;
      // Each character gives exactly one unit, a picture the marker 0xFFFF, so units keep step
      // with character indices within a paragraph.
      if (!text.append(info.picture ? uint16_t{0xFFFF} : static_cast<uint16_t>(info.unicode))) return nullptr;
    }
    // CR and LF follow each paragraph in the range, the last included, even where the range stops
    // in the middle of it.
    if (!text.append(13) || !text.append(10)) return nullptr;
  }
  return newJavaStringUtf16(env, text.data(), text.size());
}

}  // extern "C"
