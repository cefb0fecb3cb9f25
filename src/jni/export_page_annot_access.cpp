// Page exports that find, remove, move, copy, render and flatten
// annotations. Annotation handles are handed out only through annotToHandle
// and taken only through annotFromHandle; an annotation that leaves its
// page through these exports (and every one the page drops with it) loses
// its handle, so a stale copy is refused and a later handle of the same
// object is a new one.
#include <memory>
#include <mutex>

#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "api/page_annot_access_api.h"
#include "api/page_handle.h"
#include "base/grow_array.h"
#include "document/pages/pdf_page.h"
#include "jni/annot_handle.h"
#include "jni/bmp_lock.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

HandleUse<PdfAnnot> annotOf(const PageHandle* page, jlong annot) {
  return annotFromHandle(page, annot).keepAs<PdfAnnot>();
}

// The annotations of a page before an edit that may drop some; after it,
// every one no longer listed loses its handle. The document's annotation
// lock is held from before the edit until then: no other thread is reading
// an annotation through its handle when one goes.
class DroppedAnnots {
 public:
  DroppedAnnots(DocHandle* doc, const PdfPage* page) : lock_(doc->annotsLock), page_(page) {
    // Without room for the list nothing is forgotten: annotFromHandle still
    // refuses an annotation that left the list, only the handle's entry stays.
    if (page == nullptr || !before_.reserve(page->annots.size())) return;
    for (int32_t i = 0; i < page->annots.size(); i++) {
      if (page->annots[i] != nullptr) (void)before_.append(page->annots[i]);
    }
  }
  ~DroppedAnnots() {
    if (page_ == nullptr) return;
    for (int32_t i = 0; i < before_.size(); i++) {
      if (page_->annots.lastIndexOf(before_[i]) < 0) forgetHandle(before_[i]);
    }
  }
  DroppedAnnots(const DroppedAnnots&) = delete;
  DroppedAnnots& operator=(const DroppedAnnots&) = delete;

 private:
  std::lock_guard<std::recursive_mutex> lock_;  // declared first: let go last
  const PdfPage* page_;
  GrowArray<const PdfAnnotBase*> before_;
};

bool readRect(JNIEnv* env, jfloatArray rect, FixedRect* out) {
  float v[4];
  if (rect == nullptr || !readFloats(env, rect, v, 4)) return false;
  *out = {floatToFixed(v[0]), floatToFixed(v[1]), floatToFixed(v[2]), floatToFixed(v[3])};
  return true;
}

jboolean jbool(bool v) { return v ? JNI_TRUE : JNI_FALSE; }

// An edit of one annotation that may take annotations off the page: refused
// unless the page is writable and the handle live; the ones it drops lose
// their handles.
jboolean dropping(jlong page, jlong annot, bool (*edit)(DocHandle*, PdfPage*, PdfAnnot*)) {
  auto p = editablePage(page);
  if (p == nullptr) return JNI_FALSE;
  auto a = annotOf(p, annot);
  if (a == nullptr) return JNI_FALSE;
  DroppedAnnots dropped(p->doc, p->page);
  return jbool(edit(p->doc, p->page, a));
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_getAnnotFromPoint(JNIEnv*, jclass, jlong page, jfloat x, jfloat y) {
  auto p = annotPage(page);
  if (p == nullptr) return 0;
  return annotToHandle(p, apiGetAnnotFromPoint(p->doc, p->page, floatToFixed(x), floatToFixed(y)));
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_getAnnotByName(JNIEnv* env, jclass, jlong page, jstring name) {
  if (name == nullptr) return 0;
  auto p = annotPage(page);
  if (p == nullptr) return 0;
  JavaUtf16 wanted(env, name);
  if (wanted.get() == nullptr) return 0;
  return annotToHandle(p, apiGetAnnotByName(p->doc, p->page, wanted.get()));
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_getAnnotRef(JNIEnv*, jclass, jlong page, jlong annot) {
  auto p = editablePage(page);
  if (p == nullptr) return 0;
  auto held = annotOf(p, annot);
  return annotRefWord(held);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_removeAnnot(JNIEnv*, jclass, jlong page, jlong annot) {
  return dropping(page, annot,
                  [](DocHandle* d, PdfPage* pg, PdfAnnot* a) { return apiRemoveAnnot(d, pg, a) != 0; });
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_moveAnnot(JNIEnv* env, jclass, jlong pageFrom, jlong pageTo,
                                                              jlong annot, jfloatArray rect) {
  auto from = editablePage(pageFrom);
  auto to = editablePage(pageTo);
  // Pages of two documents: refused before anything is read or changed.
  if (from == nullptr || to == nullptr || from->doc != to->doc) return JNI_FALSE;
  auto a = annotOf(from, annot);
  FixedRect r;
  if (a == nullptr || !readRect(env, rect, &r)) return JNI_FALSE;
  DroppedAnnots dropped(from->doc, from->page);
  return jbool(apiMoveAnnot(from->doc, from->page, to->page, a, r) != 0);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_copyAnnot(JNIEnv* env, jclass, jlong page, jlong annot,
                                                              jfloatArray rect) {
  auto p = editablePage(page);
  if (p == nullptr) return JNI_FALSE;
  auto a = annotOf(p, annot);
  FixedRect r;
  if (a == nullptr || !readRect(env, rect, &r)) return JNI_FALSE;
  return jbool(apiCopyAnnot(p->doc, p->page, a, r) != 0);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_renderAnnotToBmp(JNIEnv* env, jclass, jlong page, jlong annot,
                                                                     jobject bitmap) {
  auto p = annotPage(page);
  if (p == nullptr || bitmap == nullptr) return JNI_FALSE;
  auto a = annotOf(p, annot);
  if (a == nullptr) return JNI_FALSE;
  // The bitmap is locked before the document mutex is taken and unlocked
  // after it is released; A_8 and strides too short are refused here.
  BmpLock lock;
  if (!lockBitmap(env, bitmap, &lock)) return JNI_FALSE;
  bool done = false;
  if (std::unique_ptr<Raster32> raster = rasterFromBmp(lock)) {
    done = apiRenderAnnotToBmp(p->doc, p->page, a, raster.get(), true) != 0;
    packRaster(lock, *raster);
  }
  unlockBitmap(env, bitmap);
  return jbool(done);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_flate(JNIEnv*, jclass, jlong page) {
  auto p = editablePage(page);
  if (p == nullptr) return JNI_FALSE;
  DroppedAnnots dropped(p->doc, p->page);
  return jbool(apiFlate(p->doc, p->page));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_flateAnnot(JNIEnv*, jclass, jlong page, jlong annot) {
  return dropping(page, annot, apiFlateAnnot);
}

}  // extern "C"
