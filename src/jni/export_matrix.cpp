// Matrix exports: an affine map from PDF page space to bitmap pixels, six
// Fixed26 values made and freed by Java.
#include <cmath>
#include <new>

#include "api/ink_handle.h"
#include "base/geometry.h"
#include "base/path.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

// The length of the matrix's first column, the factor by which it scales a
// pen width.
Fixed26 columnScale(const Matrix& m) {
  // With a == 0 the column is (0, b), whose length is exactly |b|, so the rounding of a trip
  // through float is avoided: b = -2 gives 2. Quarter-turn matrices end here.
  if (m.a == 0) return m.b < 0 ? fixedWrapNeg(m.b) : m.b;
  if (m.b == 0) return m.a < 0 ? fixedWrapNeg(m.a) : m.a;
  // Only a column with both parts nonzero needs the square root: a = 3 and b = 4 give 5.
  return fixedFromFloat(std::hypot(fixedToFloat(m.a), fixedToFloat(m.b)));
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Matrix_create(JNIEnv*, jclass, jfloat a, jfloat b, jfloat c, jfloat d,
                                                          jfloat e, jfloat f) {
  // The nothrow form yields null when memory runs out, where a C++ exception would otherwise start
  // inside a JNI call.
  Matrix* m = new (std::nothrow)
      Matrix{floatToFixed(a), floatToFixed(b), floatToFixed(c), floatToFixed(d), floatToFixed(e), floatToFixed(f)};
  return toHandle(m);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Matrix_createScale(JNIEnv*, jclass, jfloat sx, jfloat sy, jfloat x0,
                                                               jfloat y0) {
  // A point (x, y) goes to (sx * x + x0, sy * y + y0). With sx = 2, sy = -2, x0 = 0 and y0 = 800,
  // (10, 100) lands at (20, 600); a negative sy turns upward page coordinates into downward pixel
  // rows.
  Matrix* m = new (std::nothrow) Matrix{floatToFixed(sx), 0, 0, floatToFixed(sy), floatToFixed(x0), floatToFixed(y0)};
  return toHandle(m);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Matrix_invert(JNIEnv*, jclass, jlong matrix) {
  // The matrix changes in place, so the same handle stands for the inverse from here on.
  if (auto m = fromHandle<Matrix>(matrix)) invertMatrix(*m);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Matrix_transformPath(JNIEnv*, jclass, jlong matrix, jlong path) {
  auto m = fromHandle<Matrix>(matrix);
  auto p = fromHandle<PathData>(path);
  // The path is overwritten with its mapped points, so a second call maps them again.
  if (m != nullptr && p != nullptr) transformPath(*p, *m);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Matrix_transformInk(JNIEnv*, jclass, jlong matrix, jlong ink) {
  auto m = fromHandle<Matrix>(matrix);
  auto k = fromHandle<InkHandle>(ink);
  if (m == nullptr || k == nullptr) return;
  transformPath(k->path, *m);
  // The width follows the first column alone: with a = 2, b = 0 and d = 3, a width of 1.5 becomes
  // 3.
  k->width = fixedMul(k->width, columnScale(*m));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Matrix_transformRect(JNIEnv* env, jclass, jlong matrix,
                                                                jfloatArray rect) {
  auto m = fromHandle<Matrix>(matrix);
  float v[4];
  // Returning here leaves the Java array as it was.
  if (m == nullptr || !readFloats(env, rect, v, 4)) return;
  FixedRect r{floatToFixed(v[0]), floatToFixed(v[1]), floatToFixed(v[2]), floatToFixed(v[3])};
  transformRect(*m, r);
  // The result replaces the input in the same order, x0, y0, x1, y1.
  const float out[4] = {fixedToJFloat(r.x0), fixedToJFloat(r.y0), fixedToJFloat(r.x1), fixedToJFloat(r.y1)};
  writeFloats(env, rect, out, 4);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Matrix_transformPoint(JNIEnv* env, jclass, jlong matrix,
                                                                 jfloatArray point) {
  auto m = fromHandle<Matrix>(matrix);
  float v[2];
  if (m == nullptr || !readFloats(env, point, v, 2)) return;
  FixedPoint p{floatToFixed(v[0]), floatToFixed(v[1])};
  // The point is mapped in place, then written back over the caller's two floats.
  mapPoint(*m, p);
  const float out[2] = {fixedToJFloat(p.x), fixedToJFloat(p.y)};
  writeFloats(env, point, out, 2);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Matrix_destroy(JNIEnv*, jclass, jlong matrix) {
  delete takeHandle<Matrix>(matrix);
}

}  // extern "C"
