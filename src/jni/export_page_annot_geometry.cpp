// Page exports for the geometry of particular annotation kinds: Ink strokes,
// Polygon and PolyLine vertices as Path handles, Line end points and ending
// styles, text-markup rectangles, all in page coordinates.
#include <new>

#include "annots/pdf_annot.h"
#include "api/page_annot_geometry_api.h"
#include "api/page_handle.h"
#include "base/mem_block.h"
#include "jni/annot_handle.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

// The lookup for the read-only exports. The setters go through annotForChange instead, so nothing
// resolved here should be modified. An annotation that is not found comes back as null, which the
// callers must test or pass on.
HandleUse<PdfAnnot> annotOf(const PageHandle* page, jlong annot) {
  return annotFromHandle(page, annot).keepAs<PdfAnnot>();
}

using PathGet = PathData* (*)(DocHandle*, PdfPage*, PdfAnnot*);
using PathSet = int32_t (*)(DocHandle*, PdfPage*, PdfAnnot*, const PathData*);

// The three path getters share this body and differ only in the API function passed as get. Java
// receives 0 for an absent page, an absent annotation, an annotation that yields no path, and a
// path that could not be given a handle. On success the handle takes over the PathData, so it must
// not be freed here.
jlong getPath(jlong page, jlong annot, PathGet get) {
  auto p = annotPage(page);
  if (p == nullptr) return 0;
  auto a = annotOf(p, annot);
  if (a == nullptr) return 0;
  PathData* path = get(p->doc, p->page, a);
  if (path == nullptr) return 0;
  const jlong handle = toHandle(path);
  // Without a handle nothing else can reach the path, so it is destroyed here. pathReset has to
  // run first, because it works on the structure that delete then releases.
  if (handle == 0) {
    pathReset(*path);
    delete path;
  }
  return handle;
}

// Shared body of the three path setters. The page is tested before annotForChange runs, so a page
// that may not be edited leaves the annotation untouched. The path goes to set as const and its
// handle stays with the caller.
jboolean setPath(jlong page, jlong annot, jlong path, PathSet set) {
  auto p = editablePage(page);
  if (p == nullptr) return JNI_FALSE;
  auto a = annotForChange(p, annot).keepAs<PdfAnnot>();
  auto d = fromHandle<PathData>(path);
  if (a == nullptr || d == nullptr) return JNI_FALSE;
  // The int32_t answer is compared with 0 and not cast, since jboolean is eight bits wide: an
  // answer of 256 would be cut down to JNI_FALSE.
  return set(p->doc, p->page, a, d) != 0 ? JNI_TRUE : JNI_FALSE;
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_getAnnotInkPath(JNIEnv*, jclass, jlong page, jlong annot) {
  return getPath(page, annot, apiGetAnnotInkPath);
}
JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotInkPath(JNIEnv*, jclass, jlong page, jlong annot,
                                                                    jlong path) {
  return setPath(page, annot, path, apiSetAnnotInkPath);
}
JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_getAnnotPolygonPath(JNIEnv*, jclass, jlong page, jlong annot) {
  return getPath(page, annot, apiGetAnnotPolygonPath);
}
JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotPolygonPath(JNIEnv*, jclass, jlong page, jlong annot,
                                                                        jlong path) {
  return setPath(page, annot, path, apiSetAnnotPolygonPath);
}
JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_getAnnotPolylinePath(JNIEnv*, jclass, jlong page, jlong annot) {
  return getPath(page, annot, apiGetAnnotPolylinePath);
}
JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotPolylinePath(JNIEnv*, jclass, jlong page, jlong annot,
                                                                         jlong path) {
  return setPath(page, annot, path, apiSetAnnotPolylinePath);
}

// Returns float[2] {x, y}, or null on failure. The range of idx is not tested here; an answer of 0
// from the API operation is what turns a refused index into null.
JNIEXPORT jfloatArray JNICALL Java_com_vexlor_pdf_Page_getAnnotLinePoint(JNIEnv* env, jclass, jlong page,
                                                                         jlong annot, jint idx) {
  auto p = annotPage(page);
  if (p == nullptr) return nullptr;
  auto a = annotOf(p, annot);
  FixedPoint pt;
  // The null test comes first so that the operation never runs without an annotation, and pt is
  // read only after a nonzero answer.
  if (a == nullptr || apiGetAnnotLinePoint(p->doc, p->page, a, idx, &pt) == 0) return nullptr;
  const float v[2] = {fixedToJFloat(pt.x), fixedToJFloat(pt.y)};
  return newFloatArray(env, v, 2);
}

// Works from the annotation alone; the page serves only to resolve the handle, and 0 is returned
// when it is absent.
JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotLineStyle(JNIEnv*, jclass, jlong page, jlong annot) {
  auto p = annotPage(page);
  if (p == nullptr) return 0;
  auto held = annotOf(p, annot);
  return annotLineStyle(held);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotLineStyle(JNIEnv*, jclass, jlong page, jlong annot,
                                                                      jint style) {
  auto p = editablePage(page);
  if (p == nullptr) return JNI_FALSE;
  auto a = annotForChange(p, annot).keepAs<PdfAnnot>();
  if (a == nullptr) return JNI_FALSE;
  return apiSetAnnotLineStyle(p->doc, a, style) ? JNI_TRUE : JNI_FALSE;
}

// Returns one flat array, {x0, y0, x1, y1} for each rectangle in turn. An annotation without
// rectangles gives null, as a failure does, and not an empty array.
JNIEXPORT jfloatArray JNICALL Java_com_vexlor_pdf_Page_getAnnotMarkupRects(JNIEnv* env, jclass, jlong page,
                                                                           jlong annot) {
  auto p = annotPage(page);
  if (p == nullptr) return nullptr;
  auto a = annotOf(p, annot);
  if (a == nullptr) return nullptr;
  // The count sizes both buffers. At the upper bound tested below, n = 1 << 28 gives 4 * n = 1 <<
  // 30 floats, still under the jint maximum of 2147483647, so the int32_t index arithmetic in the
  // loop cannot overflow.
  const int32_t n = apiGetAnnotMarkupRectCount(p->doc, p->page, a);
  // Four floats a rectangle must still fit a Java array length.
  if (n <= 0 || n > (1 << 28)) return nullptr;
  MemBlock<FixedRect> rects;
  MemBlock<float> values;
  if (!rects.allocate(static_cast<size_t>(n)) || !values.allocate(4 * static_cast<size_t>(n))) return nullptr;
  // The second call may deliver fewer rectangles than were counted, so the loop and the result
  // length follow got. With n = 3 and got = 2 the array has 8 floats and the last 4 of the buffer
  // are never read.
  const int32_t got = apiGetAnnotMarkupRects(p->doc, p->page, a, rects.get(), n);
  if (got <= 0) return nullptr;
  for (int32_t i = 0; i < got; i++) {
    values.get()[4 * i] = fixedToJFloat(rects.get()[i].x0);
    values.get()[4 * i + 1] = fixedToJFloat(rects.get()[i].y0);
    values.get()[4 * i + 2] = fixedToJFloat(rects.get()[i].x1);
    values.get()[4 * i + 3] = fixedToJFloat(rects.get()[i].y1);
  }
  return newFloatArray(env, values.get(), 4 * got);
}

}  // extern "C"
