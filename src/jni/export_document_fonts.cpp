// Document font exports: Document.newFontCID, the embedded CID font the
// page-content text operations write with.
#include "api/doc_handle.h"
#include "jni/jni_support.h"

using namespace vex;

extern "C" {

// The font handle (valid until the document closes), 0 for a read-only
// document, a missing name or a face the registry does not know.
JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_newFontCID(JNIEnv* env, jclass, jlong doc, jstring name,
                                                               jint style) {
  auto d = fromHandle<DocHandle>(doc);
  if (d == nullptr || d->writable == 0 || name == nullptr) return 0;
  JavaUtf8 n(env, name);
  if (n.get() == nullptr) return 0;
  return toHandle(d->newFontCID(n.get(), style), d);
}

}  // extern "C"
