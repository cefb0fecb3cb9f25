// Global exports: process-wide settings (fonts, CMaps, the CMYK table,
// annotation drawing and tint) and the stateless services (coordinate
// conversion through a Matrix handle, square root, version, gray fill).
#include <cmath>
#include <cstring>

#include "annots/annot_tint.h"
#include "base/geometry.h"
#include "fonts/registry/global_instance.h"
#include "jni/binding_state.h"
#include "jni/bmp_lock.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

// Passes settings to state shared by the whole process, and offers a few services that need no
// document. Font, CMap and CMYK settings go to the one object behind globalResources(), while the
// annotation switches are atomics written directly. Font files are announced by a start call, an
// add call for each file and an end call. Coordinate conversions read a Java float array, map it
// in fixed point through a copy of the handle's matrix, and write a second array.
constexpr const char* kVersionText = "VexDoc 0.1";

// Maps a point or rectangle array through the matrix (inverted first when
// `inverse`, on a copy: the handle keeps its values).
void convertPoint(JNIEnv* env, jlong matrix, jfloatArray in, jfloatArray out, bool inverse) {
  auto handle = fromHandle<Matrix>(matrix);
  float v[2];
  // On a dead handle, a missing output array or an unreadable input, the output array is left
  // untouched.
  if (handle == nullptr || out == nullptr || !readFloats(env, in, v, 2)) return;
  Matrix m = *handle;
  if (inverse) invertMatrix(m);
  // The mapping works in fixed point, so results are rounded to its step and a round trip may not
  // return exactly the same floats.
  FixedPoint p{floatToFixed(v[0]), floatToFixed(v[1])};
  mapPoint(m, p);
  const float r[2] = {fixedToJFloat(p.x), fixedToJFloat(p.y)};
  writeFloats(env, out, r, 2);
}

// Follows the same path as convertPoint with four floats, ordered x0, y0, x1, y1 in both arrays.
// The rectangle goes through transformRect as a whole instead of as two separately mapped points.
void convertRect(JNIEnv* env, jlong matrix, jfloatArray in, jfloatArray out, bool inverse) {
  auto handle = fromHandle<Matrix>(matrix);
  float v[4];
  if (handle == nullptr || out == nullptr || !readFloats(env, in, v, 4)) return;
  Matrix m = *handle;
  if (inverse) invertMatrix(m);
  FixedRect rect{floatToFixed(v[0]), floatToFixed(v[1]), floatToFixed(v[2]), floatToFixed(v[3])};
  transformRect(m, rect);
  const float r[4] = {fixedToJFloat(rect.x0), fixedToJFloat(rect.y0), fixedToJFloat(rect.x1), fixedToJFloat(rect.y1)};
  writeFloats(env, out, r, 4);
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Global_getVersion(JNIEnv* env, jclass) {
  return newJavaString(env, kVersionText);
}

// A constant answer that does not depend on the device. JNI finds the function by this exact name,
// so its spelling must match the Java declaration.
JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Global_recommandedRenderMode(JNIEnv*, jclass) { return 1; }

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Global_hideAnnots(JNIEnv*, jclass, jboolean hide) {
  // The stored flag means "draw", the opposite of the argument: hiding stores 0, showing stores 1.
  gDrawAnnots.store(hide ? 0 : 1, std::memory_order_release);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Global_setAnnotTransparency(JNIEnv*, jclass, jint color) {
  // Java has no unsigned int, so a colour with its top bit set arrives negative. The cast keeps
  // the bits: -1 is stored as 0xFFFFFFFF.
  annotTintColor.store(static_cast<uint32_t>(color), std::memory_order_release);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Global_fillGray(JNIEnv* env, jclass, jobject bmp, jint gray) {
  uint8_t* pixels = nullptr;
  int32_t w = 0, h = 0, stride = 0;
  // A failed lock returns before the unlock, which must only pair with a successful one.
  if (!lockGrayBitmap(env, bmp, &pixels, &w, &h, &stride)) return;
  // Fills the full stride, row padding included. The offset is computed in 64 bits because 50000
  // rows of 50000 bytes would overflow 32. Only the low byte of gray counts: 300 fills with 44,
  // and -1 with 255.
  for (int32_t y = 0; y < h; y++) std::memset(pixels + static_cast<int64_t>(y) * stride, gray & 0xFF, static_cast<size_t>(stride));
  unlockBitmap(env, bmp);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Global_setCMapsPath(JNIEnv* env, jclass, jstring cmaps, jstring umaps) {
  JavaUtf8 c(env, cmaps), u(env, umaps);
  globalResources().setCMapsPath(c.get(), u.get());
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Global_setCMYKICCPath(JNIEnv* env, jclass, jstring path) {
  JavaUtf8 p(env, path);
  return globalResources().setCmykTableFile(p.get()) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Global_fontfileListStart(JNIEnv*, jclass) {
  (void)globalResources().fontfileListStart();
}

// A path that gives no text is skipped silently, as there is no result to report it with. The
// other string settings here pass such a null pointer on to globalResources().
JNIEXPORT void JNICALL Java_com_vexlor_pdf_Global_fontfileListAdd(JNIEnv* env, jclass, jstring path) {
  JavaUtf8 p(env, path);
  if (p.get() != nullptr) globalResources().fontfileListAdd(p.get());
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Global_fontfileListEnd(JNIEnv*, jclass) {
  globalResources().fontfileListEnd();
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Global_fontfileMapping(JNIEnv* env, jclass, jstring alias,
                                                                     jstring face) {
  JavaUtf8 a(env, alias), f(env, face);
  return globalResources().fontfileMapping(a.get(), f.get()) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Global_setAnnotFont(JNIEnv* env, jclass, jstring face) {
  JavaUtf8 f(env, face);
  return globalResources().setAnnotFont(f.get()) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Global_setDefaultFont(JNIEnv* env, jclass, jstring ordering,
                                                                    jstring face, jboolean fixed) {
  JavaUtf8 o(env, ordering), f(env, face);
  return globalResources().setDefaultFont(o.get(), f.get(), fixed ? 1 : 0) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Global_getFaceCount(JNIEnv*, jclass) {
  return globalResources().getFaceCount();
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Global_getFaceName(JNIEnv* env, jclass, jint index) {
  return newJavaString(env, globalResources().getFaceName(index));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Global_toDIBPoint(JNIEnv* env, jclass, jlong matrix, jfloatArray pdf,
                                                             jfloatArray dib) {
  convertPoint(env, matrix, pdf, dib, false);
}

// The handle's matrix maps PDF to bitmap coordinates, so this direction inverts it, anew on each
// call. The bitmap array comes first here, the reverse of toDIBPoint: input always precedes
// output.
JNIEXPORT void JNICALL Java_com_vexlor_pdf_Global_toPDFPoint(JNIEnv* env, jclass, jlong matrix, jfloatArray dib,
                                                             jfloatArray pdf) {
  convertPoint(env, matrix, dib, pdf, true);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Global_toDIBRect(JNIEnv* env, jclass, jlong matrix, jfloatArray pdf,
                                                            jfloatArray dib) {
  convertRect(env, matrix, pdf, dib, false);
}

// Swaps the arrays and inverts the matrix just as toPDFPoint does.
JNIEXPORT void JNICALL Java_com_vexlor_pdf_Global_toPDFRect(JNIEnv* env, jclass, jlong matrix, jfloatArray dib,
                                                            jfloatArray pdf) {
  convertRect(env, matrix, dib, pdf, true);
}

// A negative argument gives NaN and raises no Java exception, so the caller has to test for it.
JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_Global_sqrtf(JNIEnv*, jclass, jfloat x) { return std::sqrt(x); }

}  // extern "C"
