// Embedded files, document scripts and the form export of a document.
#include "api/api_text.h"
#include "api/doc_embedded.h"
#include "api/doc_handle.h"
#include "base/mem.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

// Gives a HandleUse, not a bare pointer. Callers keep it in a local, so it lasts until their final
// use of the document.
HandleUse<DocHandle> docOf(jlong handle) { return fromHandle<DocHandle>(handle); }

// The text an operation made for entry index, or null when it made none.
jstring textOf(JNIEnv* env, jlong doc, jint index, bool (*op)(DocHandle*, int32_t, Utf8Text*)) {
  Utf8Text text;
  auto d = docOf(doc);
  // The operation runs even when the handle yields no document, so a function passed here has to
  // accept a null DocHandle. An entry whose text is empty also comes back as null, so Java cannot
  // tell it from an entry that failed.
  return op(d, index, &text) && !text.empty() ? newJavaString(env, text.get()) : nullptr;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Document_getEFCount(JNIEnv*, jclass, jlong doc) {
  auto held = docOf(doc);
  // No null check comes first: a handle without a document reaches the API function as null, and
  // that function decides the count.
  return apiGetEFCount(held);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Document_getEFName(JNIEnv* env, jclass, jlong doc, jint index) {
  return textOf(env, doc, index, apiGetEFName);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Document_getEFDesc(JNIEnv* env, jclass, jlong doc, jint index) {
  return textOf(env, doc, index, apiGetEFDesc);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_getEFData(JNIEnv* env, jclass, jlong doc, jint index,
                                                                  jstring path) {
  auto d = docOf(doc);
  // The document is checked before the path is converted, so a dead handle costs no string copy.
  if (d == nullptr) return JNI_FALSE;
  JavaUtf8 p(env, path);
  if (p.get() == nullptr) return JNI_FALSE;
  return apiGetEFData(d, index, p.get()) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Document_getJSCount(JNIEnv*, jclass, jlong doc) {
  auto held = docOf(doc);
  return apiGetJSCount(held);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Document_getJSName(JNIEnv* env, jclass, jlong doc, jint index) {
  return textOf(env, doc, index, apiGetJSName);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Document_getJS(JNIEnv* env, jclass, jlong doc, jint index) {
  return textOf(env, doc, index, apiGetJS);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Document_exportForm(JNIEnv* env, jclass, jlong doc) {
  auto d = docOf(doc);
  if (d == nullptr) return nullptr;
  // The XML comes back as a buffer that this function owns and has to release with memFree.
  char* xml = d->exportForm();
  if (xml == nullptr) return nullptr;
  jstring s = newJavaString(env, xml);
  // Freed only after the Java string has been built from it. No return stands between the two, so
  // the buffer also goes when newJavaString gives null.
  memFree(xml);
  return s;
}

}  // extern "C"
