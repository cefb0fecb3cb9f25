// Page exports that create ink, note, popup and text-markup annotations.
// Each converts its Java arguments into page coordinates without the lock
// and calls the API operation, which holds the document mutex around the
// creator. All but addAnnotMarkup2 are refused unless the document is
// writable; addAnnotMarkup2 marks the page's extracted characters and, on a
// read-only document, changes memory only. Numbers a matrix would carry
// past the annotation number limit are refused before they are mapped (the
// API operations check the page coordinates they are given).
#include "annots/annot_geometry.h"
#include "api/annot_numbers.h"
#include "api/doc_handle.h"
#include "api/ink_handle.h"
#include "api/page_annot_create_marks.h"
#include "api/page_handle.h"
#include "api/page_text_api.h"
#include "base/grow_array.h"
#include "base/mem_block.h"
#include "jni/annot_handle.h"
#include "jni/hwriting_annot.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

// The page handle with its content loaded (the annotation list lives with
// it); null for an absent handle, and with writable for a read-only
// document.
HandleUse<PageHandle> loadedPage(jlong page, bool writable) {
  auto p = fromHandle<PageHandle>(page);
  if (p == nullptr || p->doc == nullptr || p->page == nullptr) return {};
  if (writable && p->doc->writable == 0) return {};
  if (p->contentLoaded == 0) p->contentLoaded = loadPageContent(p->doc, p->page, &p->status);
  return p;
}

// The inverse of a Matrix handle's values (bitmap to page coordinates);
// false for a missing handle and for a matrix or inverse past the limit.
bool invertedMatrix(jlong handle, Matrix* out) {
  auto m = fromHandle<Matrix>(handle);
  if (m == nullptr || !apiAnnotMatrixOk(*m)) return false;
  *out = *m;
  invertMatrix(*out);
  return apiAnnotMatrixOk(*out);
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotInk(JNIEnv*, jclass, jlong page, jlong matrix, jlong ink,
                                                                 jfloat orgx, jfloat orgy) {
  auto p = loadedPage(page, true);
  auto source = fromHandle<InkHandle>(ink);
  Matrix toPage;
  if (p == nullptr || source == nullptr || !invertedMatrix(matrix, &toPage)) return JNI_FALSE;
  const Fixed26 dx = floatToFixed(orgx), dy = floatToFixed(orgy);
  if (!apiAnnotPathOk(source->path) || !apiAnnotFixedOk(dx) || !apiAnnotFixedOk(dy) ||
      !apiAnnotScaledOk(source->width, matrixScale(toPage)))
    return JNI_FALSE;
  OwnedPath path;
  copyPath(source->path, path.p);
  if (path.p.count == 0) return JNI_FALSE;
  if (dx != 0 || dy != 0) {
    PathData& q = path.p;
    q.bbox = {fixedWrapAdd(q.bbox.x0, dx), fixedWrapAdd(q.bbox.y0, dy), fixedWrapAdd(q.bbox.x1, dx),
              fixedWrapAdd(q.bbox.y1, dy)};
    for (int32_t i = 0; i < q.count; ++i) {
      if (q.nodes[i].type == PATH_CLOSE) continue;
      q.nodes[i].x = fixedWrapAdd(q.nodes[i].x, dx);
      q.nodes[i].y = fixedWrapAdd(q.nodes[i].y, dy);
    }
  }
  // The points and the offset were within the limit, so the sums above did
  // not wrap; the mapping is checked before it is made.
  if (!apiAnnotMappedOk(toPage, path.p)) return JNI_FALSE;
  transformPath(path.p, toPage);
  const Fixed26 width = fixedMul(source->width, matrixScale(toPage));
  return apiAddAnnotInk(p->doc, p->page, &path.p, source->color, width) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotInk2(JNIEnv*, jclass, jlong page, jlong ink) {
  auto p = loadedPage(page, true);
  auto source = fromHandle<InkHandle>(ink);
  if (p == nullptr || source == nullptr) return JNI_FALSE;
  return apiAddAnnotInk(p->doc, p->page, &source->path, source->color, source->width) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotText(JNIEnv* env, jclass, jlong page, jfloatArray pt) {
  auto p = loadedPage(page, true);
  float v[2];
  if (p == nullptr || !readFloats(env, pt, v, 2)) return JNI_FALSE;
  return apiAddAnnotText(p->doc, p->page, {floatToFixed(v[0]), floatToFixed(v[1])}) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotPopup(JNIEnv* env, jclass, jlong page, jlong parent,
                                                                   jfloatArray rect, jboolean open) {
  auto p = loadedPage(page, true);
  auto annot = annotFromHandle(p, parent);
  float v[4];
  if (p == nullptr || annot == nullptr || !readFloats(env, rect, v, 4)) return JNI_FALSE;
  const FixedRect r = {floatToFixed(v[0]), floatToFixed(v[1]), floatToFixed(v[2]), floatToFixed(v[3])};
  // The creator's own answer: the parent's kind and its place in this
  // page's list are checked under the mutex.
  return apiAddAnnotPopup(p->doc, p->page, annot, r, open != JNI_FALSE) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotMarkup(JNIEnv* env, jclass, jlong page, jlong matrix,
                                                                    jfloatArray rects, jint color, jint type) {
  auto p = loadedPage(page, true);
  Matrix toPage;
  if (p == nullptr || rects == nullptr || !invertedMatrix(matrix, &toPage)) return JNI_FALSE;
  const jsize n = env->GetArrayLength(rects);
  if (javaFailed(env) || n / 4 <= 0) return JNI_FALSE;
  const int64_t count = n / 4;
  MemBlock<float> values;
  MemBlock<FixedRect> boxes;
  if (!values.allocate(static_cast<size_t>(count) * 4) || !boxes.allocate(static_cast<size_t>(count)) ||
      !readFloats(env, rects, values.get(), static_cast<jsize>(count * 4)))
    return JNI_FALSE;
  for (int64_t i = 0; i < count; ++i) {
    const float* f = values.get() + 4 * i;
    FixedRect r = {floatToFixed(f[0]), floatToFixed(f[1]), floatToFixed(f[2]), floatToFixed(f[3])};
    if (!apiAnnotMappedOk(toPage, r)) return JNI_FALSE;
    transformRect(toPage, r);
    boxes.get()[i] = r;
  }
  return apiAddAnnotMarkup(p->doc, p->page, boxes.get(), count, static_cast<uint32_t>(color), type) ? JNI_TRUE
                                                                                                     : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotMarkup2(JNIEnv*, jclass, jlong page, jint index1,
                                                                     jint index2, jint color, jint type) {
  auto p = loadedPage(page, false);
  if (p == nullptr) return JNI_FALSE;
  GrowArray<FixedRect> boxes;
  {
    // The characters are read while no other thread starts them anew.
    std::lock_guard<std::recursive_mutex> records(p->recordsLock);
    if (!markupRectsOfChars(apiObjs(p), index1, index2, &boxes)) return JNI_FALSE;
  }
  return apiAddAnnotMarkup(p->doc, p->page, boxes.data(), boxes.size(), static_cast<uint32_t>(color), type)
             ? JNI_TRUE
             : JNI_FALSE;
}

}  // extern "C"
