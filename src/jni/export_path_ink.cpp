// Path and Ink exports: vector paths built node by node, and freehand
// strokes with their pen (smoothed into quadratic pieces when the style asks).
#include <new>

#include "api/ink_handle.h"
#include "base/path.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

// The node's type with its point written into the Java array; -1 for an
// index outside the path (the array is then untouched).
jint readNode(JNIEnv* env, const PathData* path, jint index, jfloatArray point) {
  // A null path is treated like an index outside it, which lets Ink_getNode pass null for an ink
  // handle it cannot find.
  if (path == nullptr || index < 0 || index >= path->count) return -1;
  const PathNode& n = path->nodes[index];
  const float v[2] = {fixedToJFloat(n.x), fixedToJFloat(n.y)};
  writeFloats(env, point, v, 2);
  return n.type;
}

PathData* pathOf(jlong handle) { return fromHandle<PathData>(handle); }
InkHandle* inkOf(jlong handle) { return fromHandle<InkHandle>(handle); }

// Shared by onMove and onUp, so the point where the pen is lifted is added to the path too.
void inkStroke(jlong ink, jfloat x, jfloat y) {
  auto k = inkOf(ink);
  if (k == nullptr) return;
  pathLineTo(k->path, floatToFixed(x), floatToFixed(y));
  // Smoothing works on the path's tail, so it runs after each added point, once the new node is in
  // place; style 0 keeps the straight lines.
  if (k->style != 0) smoothPathTail(k->path);
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Path_create(JNIEnv*, jclass) {
  PathData* p = new (std::nothrow) PathData;
  // The path is initialised before its handle is given out, so the node exports and destroy find
  // it in a usable state.
  if (p != nullptr) pathInit(*p);
  return toHandle(p);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Path_moveTo(JNIEnv*, jclass, jlong path, jfloat x, jfloat y) {
  // A handle that leads to no path is ignored without a sign to Java, here and in the other
  // building exports.
  if (auto p = pathOf(path)) pathMoveTo(*p, floatToFixed(x), floatToFixed(y));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Path_lineTo(JNIEnv*, jclass, jlong path, jfloat x, jfloat y) {
  if (auto p = pathOf(path)) pathLineTo(*p, floatToFixed(x), floatToFixed(y));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Path_curveTo(JNIEnv*, jclass, jlong path, jfloat x1, jfloat y1,
                                                        jfloat x2, jfloat y2, jfloat x3, jfloat y3) {
  if (auto p = pathOf(path)) {
    pathCurveTo(*p, floatToFixed(x1), floatToFixed(y1), floatToFixed(x2), floatToFixed(y2), floatToFixed(x3),
                floatToFixed(y3));
  }
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Path_closePath(JNIEnv*, jclass, jlong path) {
  if (auto p = pathOf(path)) pathClose(*p);
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Path_getNodeCount(JNIEnv*, jclass, jlong path) {
  auto p = pathOf(path);
  return p != nullptr ? p->count : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Path_getNode(JNIEnv* env, jclass, jlong path, jint index,
                                                        jfloatArray point) {
  auto held = pathOf(path);
  return readNode(env, held, index, point);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Path_destroy(JNIEnv*, jclass, jlong path) {
  auto p = takeHandle<PathData>(path);
  if (p == nullptr) return;
  // The path is reset while its struct still exists; after the delete there would be nothing left
  // to reset.
  pathReset(*p);
  delete p;
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Ink_create(JNIEnv*, jclass, jfloat width, jint color, jint style) {
  InkHandle* k = new (std::nothrow) InkHandle;
  // Returns before the fields are set, as they are written through k.
  if (k == nullptr) return 0;
  pathInit(k->path);
  k->color = static_cast<uint32_t>(color);
  k->width = floatToFixed(width);
  // Kept as given; inkStroke treats any value but 0 as a request for smoothing.
  k->style = style;
  return toHandle(k);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Ink_onDown(JNIEnv*, jclass, jlong ink, jfloat x, jfloat y) {
  // Starts a new piece of the same path, so several strokes collect in one ink until it is
  // destroyed.
  if (auto k = inkOf(ink)) pathMoveTo(k->path, floatToFixed(x), floatToFixed(y));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Ink_onMove(JNIEnv*, jclass, jlong ink, jfloat x, jfloat y) {
  inkStroke(ink, x, y);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Ink_onUp(JNIEnv*, jclass, jlong ink, jfloat x, jfloat y) {
  inkStroke(ink, x, y);
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Ink_getNodeCount(JNIEnv*, jclass, jlong ink) {
  auto k = inkOf(ink);
  return k != nullptr ? k->path.count : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Ink_getNode(JNIEnv* env, jclass, jlong ink, jint index,
                                                       jfloatArray point) {
  auto k = inkOf(ink);
  // The address of path may be taken only when k is not null; readNode answers -1 for the null
  // passed instead.
  return readNode(env, k != nullptr ? &k->path : nullptr, index, point);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Ink_destroy(JNIEnv*, jclass, jlong ink) {
  auto k = takeHandle<InkHandle>(ink);
  if (k == nullptr) return;
  // The path lies inside the InkHandle, so it has to be reset before the handle is deleted.
  pathReset(k->path);
  delete k;
}

}  // extern "C"
