// Document information exports: permissions, the DocMDP level, Info
// entries, the XMP packet, the trailer ID, the largest page size, page
// labels and the page count.
#include <cstring>

#include "api/api_text.h"
#include "api/doc_handle.h"
#include "api/doc_information.h"
#include "base/byte_string.h"
#include "jni/jni_support.h"
#include "security/security_handler.h"

using namespace vex;

namespace {

HandleUse<DocHandle> docOf(jlong handle) { return fromHandle<DocHandle>(handle); }

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Document_getPermission(JNIEnv*, jclass, jlong doc) {
  auto d = docOf(doc);
  if (d == nullptr) return 0;
  // Without a security handler the answer is -1, which has all 32 bits set, so a test of any
  // single permission bit succeeds. A missing document gives 0, where each such test fails.
  return d->securityHandler != nullptr ? d->securityHandler->permissions : -1;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Document_getPerm(JNIEnv*, jclass, jlong doc) {
  auto d = docOf(doc);
  // Unlike getPermission, this asks the document itself and does not read the handler's field
  // here.
  return d != nullptr ? d->getPermission() : 0;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_canSave(JNIEnv*, jclass, jlong doc) {
  auto d = docOf(doc);
  return d != nullptr && d->writable != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_setMeta(JNIEnv* env, jclass, jlong doc, jstring tag,
                                                                jstring value) {
  auto d = docOf(doc);
  // A read-only document is refused before either string is converted.
  if (d == nullptr || d->writable == 0) return JNI_FALSE;
  JavaUtf8 key(env, tag);
  // An empty tag is refused as well as a null one, since it would name no entry. The value gets no
  // such check: whatever JavaUtf16 makes of it goes on to setMeta.
  if (key.get() == nullptr || key.length() == 0) return JNI_FALSE;
  JavaUtf16 text(env, value);
  return d->setMeta(key.get(), text.get()) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Document_getMeta(JNIEnv* env, jclass, jlong doc, jstring tag) {
  auto d = docOf(doc);
  if (d == nullptr) return nullptr;
  JavaUtf8 key(env, tag);
  if (key.get() == nullptr) return nullptr;
  // The tag "ver" is answered from the document's version field and never reaches getMeta, so an
  // entry with that very name cannot be read through this call.
  if (std::strcmp(key.get(), "ver") == 0) {
    // Eight bytes fit exactly: four for the prefix, three for the version and one for the
    // terminator. Version bytes 1.7 give "PDF-1.7".
    char text[8] = "PDF-";
    std::memcpy(text + 4, d->version, 3);
    text[7] = 0;
    return newJavaString(env, text);
  }
  ByteString raw;
  // The result of the call is not looked at; a null bytes pointer afterwards is what marks a miss.
  d->getMeta(key.get(), &raw);
  if (raw.bytes == nullptr) return nullptr;  // absent, or no string
  Utf8Text text;
  text.setFromPdfString(&raw);
  // The raw string is released only once its text has been decoded into the Utf8Text.
  clearByteString(&raw);
  // An empty entry is an empty text, not a missing one.
  return newJavaString(env, text.get() != nullptr ? text.get() : "");
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Document_getXMP(JNIEnv* env, jclass, jlong doc) {
  Utf8Text text;
  auto held = docOf(doc);
  if (!apiGetXMP(held, &text)) return nullptr;
  return newJavaString(env, text.get());
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_setXMP(JNIEnv* env, jclass, jlong doc, jstring xmp) {
  auto d = docOf(doc);
  if (d == nullptr || d->writable == 0) return JNI_FALSE;
  JavaUtf8 text(env, xmp);
  // Only a failed or null conversion is refused here; an empty packet, unlike an empty tag in
  // setMeta, is passed on.
  if (text.get() == nullptr) return JNI_FALSE;
  return apiSetXMP(d, text.get(), text.length()) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jbyteArray JNICALL Java_com_vexlor_pdf_Document_getID(JNIEnv* env, jclass, jlong doc, jint index) {
  uint8_t id[16];
  auto held = docOf(doc);
  // The array is not initialised, so it may be read only after apiGetID reports success.
  if (!apiGetID(held, index, id)) return nullptr;
  return newByteArray(env, id, 16);
}

JNIEXPORT jfloatArray JNICALL Java_com_vexlor_pdf_Document_getPagesMaxSize(JNIEnv* env, jclass, jlong doc) {
  auto d = docOf(doc);
  if (d == nullptr) return nullptr;
  int32_t w = 0, h = 0;
  apiGetPagesMaxSize(d, &w, &h);
  // The API gives whole hundredths, and Java gets them as floats: 59500 becomes 595.0. Both start
  // at 0, so a size left unset reads as 0.
  const float size[2] = {static_cast<float>(w) / 100.0f, static_cast<float>(h) / 100.0f};
  return newFloatArray(env, size, 2);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Document_getPageLabel(JNIEnv* env, jclass, jlong doc, jint index) {
  Utf16Text label;
  auto held = docOf(doc);
  if (!apiGetPageLabel(held, index, &label)) return nullptr;
  // The label is already UTF-16 and goes over with its length, with no detour through UTF-8.
  return newJavaStringUtf16(env, label.get(), label.length());
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Document_getPageCount(JNIEnv*, jclass, jlong doc) {
  auto d = docOf(doc);
  // Zero also stands for a handle without a document, so it does not prove that an open document
  // has no pages.
  return d != nullptr ? d->getPageCount() : 0;
}

}  // extern "C"
