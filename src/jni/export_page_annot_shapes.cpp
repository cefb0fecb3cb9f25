// Page exports that create edit boxes, shapes and lines. The plain forms
// take geometry in the caller's bitmap coordinates and the Matrix that maps
// page coordinates onto that bitmap (inverted here; widths and text sizes
// scaled by it), the forms ending in 2 take page coordinates. Each answers
// false for a missing handle or array and on a read-only document before
// converting anything, and for a number the matrix would carry past the
// annotation number limit before mapping it (the API operation checks the
// page coordinates it is given), then the API operation's result.
#include "api/annot_numbers.h"
#include "api/doc_handle.h"
#include "api/page_annot_create_shapes.h"
#include "api/page_handle.h"
#include "annots/annot_geometry.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

jboolean answer(bool ok) { return ok ? JNI_TRUE : JNI_FALSE; }

// The caller's matrix inverted (bitmap to page coordinates); false for a
// missing handle, and for a matrix or inverse past the limit (a NaN the
// matrix was made of, a matrix that cannot be inverted).
bool invertedMatrix(jlong matrix, Matrix* out) {
  // The first check covers the caller's own matrix, so nothing is written to *out when the handle
  // is missing or the matrix is refused. After a failed second check *out already holds the
  // unusable inverse, so a caller must drop it whenever the answer is false.
  auto m = fromHandle<Matrix>(matrix);
  if (m == nullptr || !apiAnnotMatrixOk(*m)) return false;
  *out = *m;
  // The inversion reports nothing here; the check that follows is the only place where a bad
  // result is noticed. As an example, a matrix that scales by 2 and shifts by 10 inverts to a
  // scale of 0.5 and a shift of -5, so bitmap position 30 goes back to page position 10.
  invertMatrix(*out);
  return apiAnnotMatrixOk(*out);
}

// The four floats are taken in array order as x0, y0, x1, y1, and no corner is swapped or checked
// here. When the array cannot be read, *out keeps what it had, so callers must test the answer
// before using the rectangle.
bool readRect(JNIEnv* env, jfloatArray array, FixedRect* out) {
  float v[4];
  if (!readFloats(env, array, v, 4)) return false;
  *out = {floatToFixed(v[0]), floatToFixed(v[1]), floatToFixed(v[2]), floatToFixed(v[3])};
  return true;
}

bool readPoint(JNIEnv* env, jfloatArray array, FixedPoint* out) {
  float v[2];
  if (!readFloats(env, array, v, 2)) return false;
  *out = {floatToFixed(v[0]), floatToFixed(v[1])};
  return true;
}

// A length has no position, so only the width scale of the matrix applies to it, not the shift. It
// must be given the inverse, not the caller's matrix: where the inverse's width scale is 0.5, a
// width of 4 on the bitmap becomes 2 on the page.
Fixed26 scaled(jfloat value, const Matrix& inverted) { return fixedMul(floatToFixed(value), matrixWidthScale(inverted)); }

// Ellipse and rectangle share their conversions.
typedef bool (*ShapeOp)(DocHandle*, PdfPage*, const FixedRect&, Fixed26, uint32_t, uint32_t);

// The matrix argument has three states: a null pointer means the geometry is already in page
// coordinates, a pointer to 0 means the caller gave no matrix and is refused, and a pointer to
// another handle asks for the conversion. That is why it is passed by pointer, since a bare 0
// could not tell the first two apart.
jboolean addShape(JNIEnv* env, jlong page, const jlong* matrix, jfloatArray rect, jfloat width, jint color,
                  jint fillColor, ShapeOp op) {
  if (page == 0 || rect == nullptr || (matrix != nullptr && *matrix == 0)) return JNI_FALSE;
  auto p = editablePage(page);
  FixedRect r;
  // The page is tested first, so the Java array is not read at all when the page cannot be edited.
  if (p == nullptr || !readRect(env, rect, &r)) return JNI_FALSE;
  Fixed26 w = floatToFixed(width);
  if (matrix != nullptr) {
    Matrix inv;
    // The order matters: inv is filled only when invertedMatrix answers true, and the two checks
    // after it need that inverse. They also take r and w as the caller gave them, so they have to
    // come before the rectangle is transformed in place.
    if (!invertedMatrix(*matrix, &inv) || !apiAnnotMappedOk(inv, r) || !apiAnnotScaledOk(w, matrixWidthScale(inv)))
      return JNI_FALSE;
    transformRect(inv, r);
    // Scaling starts again from the caller's float, which gives the same fixed value that was just
    // checked, so the scale is applied once.
    w = scaled(width, inv);
  }
  // Java ints are signed, and the casts keep their 32 bits: a colour passed as -1 arrives as
  // 0xFFFFFFFF. Without a matrix, r and w reach the operation just as they were converted from
  // floats.
  return answer(op(p->doc, p->page, r, w, static_cast<uint32_t>(color), static_cast<uint32_t>(fillColor)));
}

// Follows the same steps as addShape, with two points in place of the rectangle. The styles go to
// the API operation as given, without a range check here.
jboolean addLine(JNIEnv* env, jlong page, const jlong* matrix, jfloatArray pt1, jfloatArray pt2, jint style1,
                 jint style2, jfloat width, jint color, jint icolor) {
  if (page == 0 || pt1 == nullptr || pt2 == nullptr || (matrix != nullptr && *matrix == 0)) return JNI_FALSE;
  auto p = editablePage(page);
  FixedPoint a, b;
  if (p == nullptr || !readPoint(env, pt1, &a) || !readPoint(env, pt2, &b)) return JNI_FALSE;
  Fixed26 w = floatToFixed(width);
  if (matrix != nullptr) {
    Matrix inv;
    // Both end points and the width are checked before either point is moved, so a line with one
    // end out of range is refused as a whole.
    if (!invertedMatrix(*matrix, &inv) || !apiAnnotMappedOk(inv, a) || !apiAnnotMappedOk(inv, b) ||
        !apiAnnotScaledOk(w, matrixWidthScale(inv)))
      return JNI_FALSE;
    mapPoint(inv, a);
    mapPoint(inv, b);
    w = scaled(width, inv);
  }
  return answer(apiAddAnnotLine(p->doc, p->page, a, b, style1, style2, w, static_cast<uint32_t>(color),
                                static_cast<uint32_t>(icolor)));
}

// Here the text size takes the place that the width has in addShape. Where the inverse's width
// scale is 0.5, a textSize of 24 becomes 12, while a lineWidth of 2 is still 2 when it reaches the
// API operation.
jboolean addEditbox(JNIEnv* env, jlong page, const jlong* matrix, jfloatArray rect, jint textColor, jfloat lineWidth,
                    jint fillColor, jfloat textSize, jint styleColor) {
  if (page == 0 || rect == nullptr || (matrix != nullptr && *matrix == 0)) return JNI_FALSE;
  auto p = editablePage(page);
  FixedRect r;
  if (p == nullptr || !readRect(env, rect, &r)) return JNI_FALSE;
  Fixed26 size = floatToFixed(textSize);
  if (matrix != nullptr) {
    Matrix inv;
    if (!invertedMatrix(*matrix, &inv) || !apiAnnotMappedOk(inv, r) ||
        !apiAnnotScaledOk(size, matrixWidthScale(inv)))
      return JNI_FALSE;
    transformRect(inv, r);
    size = scaled(textSize, inv);  // the line width stays as given
  }
  return answer(apiAddAnnotEditbox(p->doc, p->page, r, static_cast<uint32_t>(textColor), floatToFixed(lineWidth),
                                   static_cast<uint32_t>(fillColor), size, static_cast<uint32_t>(styleColor)));
}

}  // namespace

extern "C" {

// Passing the address of the parameter keeps a zero matrix handle visible to addShape as a missing
// matrix; passing nullptr for it would make bitmap coordinates count as page coordinates.
JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotEllipse(JNIEnv* env, jclass, jlong page, jlong matrix,
                                                                    jfloatArray rect, jfloat width, jint color,
                                                                    jint fillColor) {
  return addShape(env, page, &matrix, rect, width, color, fillColor, apiAddAnnotEllipse);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotEllipse2(JNIEnv* env, jclass, jlong page,
                                                                     jfloatArray rect, jfloat width, jint color,
                                                                     jint fillColor) {
  return addShape(env, page, nullptr, rect, width, color, fillColor, apiAddAnnotEllipse);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotRect(JNIEnv* env, jclass, jlong page, jlong matrix,
                                                                 jfloatArray rect, jfloat width, jint color,
                                                                 jint fillColor) {
  return addShape(env, page, &matrix, rect, width, color, fillColor, apiAddAnnotRect);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotRect2(JNIEnv* env, jclass, jlong page, jfloatArray rect,
                                                                  jfloat width, jint color, jint fillColor) {
  return addShape(env, page, nullptr, rect, width, color, fillColor, apiAddAnnotRect);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotLine(JNIEnv* env, jclass, jlong page, jlong matrix,
                                                                 jfloatArray pt1, jfloatArray pt2, jint style1,
                                                                 jint style2, jfloat width, jint color, jint icolor) {
  return addLine(env, page, &matrix, pt1, pt2, style1, style2, width, color, icolor);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotLine2(JNIEnv* env, jclass, jlong page, jfloatArray pt1,
                                                                  jfloatArray pt2, jint style1, jint style2,
                                                                  jfloat width, jint color, jint icolor) {
  return addLine(env, page, nullptr, pt1, pt2, style1, style2, width, color, icolor);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotEditbox(JNIEnv* env, jclass, jlong page, jlong matrix,
                                                                    jfloatArray rect, jint textColor,
                                                                    jfloat lineWidth, jint fillColor,
                                                                    jfloat textSize, jint styleColor) {
  return addEditbox(env, page, &matrix, rect, textColor, lineWidth, fillColor, textSize, styleColor);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotEditbox2(JNIEnv* env, jclass, jlong page,
                                                                     jfloatArray rect, jint textColor,
                                                                     jfloat lineWidth, jint fillColor,
                                                                     jfloat textSize, jint styleColor) {
  return addEditbox(env, page, nullptr, rect, textColor, lineWidth, fillColor, textSize, styleColor);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotGlyph(JNIEnv*, jclass, jlong page, jlong matrix,
                                                                  jlong path, jint color, jboolean winding) {
  auto source = fromHandle<PathData>(path);
  if (page == 0 || matrix == 0 || source == nullptr) return JNI_FALSE;
  auto p = editablePage(page);
  Matrix inv;
  // The check reads the caller's path before any copy is made, so a path that would map out of
  // range costs no allocation.
  if (p == nullptr || !invertedMatrix(matrix, &inv) || !apiAnnotMappedOk(inv, *source)) return JNI_FALSE;
  // The transform works in place, so it is done on a copy; otherwise the caller's path would be
  // changed and a second call with it would map it twice.
  OwnedPath copy;
  copyPath(*source, copy.p);
  // copyPath's outcome is judged by its node count: an empty copy of a path that ends in anything
  // but a move counts as failure. An empty copy of a path ending in a move, such as a single move,
  // goes on. Testing count first also keeps the index count - 1 from falling below zero for an
  // empty source.
  if (source->count > 0 && copy.p.count == 0 && source->nodes[source->count - 1].type != PATH_MOVE)
    return JNI_FALSE;  // the copy could not be made
  transformPath(copy.p, inv);
  return answer(apiAddAnnotGlyph(p->doc, p->page, copy.p, static_cast<uint32_t>(color), winding != JNI_FALSE));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotPolygon(JNIEnv*, jclass, jlong page, jlong path,
                                                                    jint color, jint fillColor, jfloat width) {
  auto source = fromHandle<PathData>(path);
  if (page == 0 || source == nullptr) return JNI_FALSE;
  auto p = editablePage(page);
  // The flag given to polyPathAccepted is the difference from the polyline export, which passes
  // false, so a path accepted by one need not be accepted by the other. There is no matrix, so the
  // path is handed on without a copy and the width without scaling.
  if (p == nullptr || !polyPathAccepted(*source, true)) return JNI_FALSE;
  return answer(apiAddAnnotPolygon(p->doc, p->page, *source, static_cast<uint32_t>(color),
                                   static_cast<uint32_t>(fillColor), floatToFixed(width)));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotPolyline(JNIEnv*, jclass, jlong page, jlong path,
                                                                     jint style1, jint style2, jint color,
                                                                     jint fillColor, jfloat width) {
  auto source = fromHandle<PathData>(path);
  if (page == 0 || source == nullptr) return JNI_FALSE;
  auto p = editablePage(page);
  if (p == nullptr || !polyPathAccepted(*source, false)) return JNI_FALSE;
  return answer(apiAddAnnotPolyline(p->doc, p->page, *source, style1, style2, static_cast<uint32_t>(color),
                                    static_cast<uint32_t>(fillColor), floatToFixed(width)));
}

}  // extern "C"
