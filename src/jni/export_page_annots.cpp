// Page exports over the page's annotation list: rotation, count, entries
// and their kind. Annotation handles are live only while the annotation is
// in the list of the page that gave them out (jni/annot_handle.h).
#include "api/page_annots_api.h"
#include "api/page_handle.h"
#include "document/services/annot_services.h"
#include "jni/annot_handle.h"
#include "jni/jni_support.h"

using namespace vex;

extern "C" {

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getRotate(JNIEnv*, jclass, jlong page) {
  auto p = fromHandle<PageHandle>(page);
  return p != nullptr ? apiGetRotate(p->doc, p->page) : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotCount(JNIEnv*, jclass, jlong page) {
  auto p = annotPage(page);
  return p != nullptr ? apiGetAnnotCount(p->doc, p->page) : 0;
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_getAnnot(JNIEnv*, jclass, jlong page, jint index) {
  auto p = annotPage(page);
  return p != nullptr ? annotToHandle(p, apiGetAnnot(p->doc, p->page, index)) : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotType(JNIEnv*, jclass, jlong page, jlong annot) {
  auto p = fromHandle<PageHandle>(page);
  auto a = annotFromHandle(p, annot);
  return a != nullptr ? a->annotType() : 0;
}

}  // extern "C"
