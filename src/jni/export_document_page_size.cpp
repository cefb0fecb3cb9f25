// Document.getPageWidth and getPageHeight: a page's size in points from the
// page-size cache, measured and recorded when the cache does not know it.
#include "api/page_size_lookup.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

float pageSide(jlong doc, jint index, bool height) {
  auto d = fromHandle<DocHandle>(doc);
  if (d == nullptr) return 0.0f;
  int32_t w = 0, h = 0;
  lookupPageSize(d, index, &w, &h);
  return static_cast<float>(height ? h : w) / 100.0f;
}

}  // namespace

extern "C" {

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_Document_getPageWidth(JNIEnv*, jclass, jlong doc, jint index) {
  return pageSide(doc, index, false);
}

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_Document_getPageHeight(JNIEnv*, jclass, jlong doc, jint index) {
  return pageSide(doc, index, true);
}

}  // extern "C"
