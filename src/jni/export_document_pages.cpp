// Page organisation exports: new pages, page import between documents,
// moving and removing pages, crop box and rotation changes.
#include <new>

#include "api/doc_handle.h"
#include "api/page_handle.h"
#include "document/copy/import_context.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

DocHandle* docOf(jlong handle) { return fromHandle<DocHandle>(handle); }

DocHandle* writableDoc(jlong handle) {
  DocHandle* d = docOf(handle);
  return d != nullptr && d->writable != 0 ? d : nullptr;
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_newPage(JNIEnv*, jclass, jlong doc, jint index, jfloat width,
                                                             jfloat height) {
  DocHandle* d = writableDoc(doc);
  if (d == nullptr) return 0;
  const int32_t count = d->getPageCount();
  const int32_t at = index < 0 ? 0 : (index > count ? count : index);
  PdfPage* page = d->newPage(at, width, height);
  if (page == nullptr) return 0;
  return toHandle(newPageHandle(d, page, at));
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_importStart(JNIEnv*, jclass, jlong doc, jlong source) {
  DocHandle* d = writableDoc(doc);
  DocHandle* s = docOf(source);
  if (d == nullptr || s == nullptr) return 0;
  return toHandle(d->importStart(s), d);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_importPage(JNIEnv*, jclass, jlong doc, jlong context,
                                                                   jint sourceIndex, jint destIndex) {
  DocHandle* d = writableDoc(doc);
  ImportContext* c = fromHandle<ImportContext>(context);
  if (d == nullptr || c == nullptr) return JNI_FALSE;
  return d->importPage(c, sourceIndex, destIndex) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Document_importEnd(JNIEnv*, jclass, jlong doc, jlong context) {
  DocHandle* d = docOf(doc);
  ImportContext* c = fromHandle<ImportContext>(context);
  // A context of another document is not this one's to end.
  if (d == nullptr || c == nullptr || c->destination != &d->core) return;
  d->importEnd(takeHandle<ImportContext>(context));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_movePage(JNIEnv*, jclass, jlong doc, jint from, jint to) {
  DocHandle* d = writableDoc(doc);
  return d != nullptr && d->movePage(from, to) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_removePage(JNIEnv*, jclass, jlong doc, jint index) {
  DocHandle* d = writableDoc(doc);
  // The page walk would read a negative index as the first page.
  return d != nullptr && index >= 0 && d->removePage(index) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_changePageRect(JNIEnv*, jclass, jlong doc, jint index,
                                                                       jfloat dx0, jfloat dy0, jfloat dx1, jfloat dy1) {
  DocHandle* d = docOf(doc);
  if (d == nullptr || index < 0) return JNI_FALSE;
  const Fixed26 a = floatToFixed(dx0), b = floatToFixed(dy0), c = floatToFixed(dx1), e = floatToFixed(dy1);
  return d->changePageRect(index, &a, &b, &c, &e) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_setPageRotate(JNIEnv*, jclass, jlong doc, jint index,
                                                                      jint degrees) {
  DocHandle* d = docOf(doc);
  if (d == nullptr || index < 0) return JNI_FALSE;
  return d->setPageRotate(index, degrees) != 0 ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
