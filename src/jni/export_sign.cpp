// Page.sign (a new visible signature field, signed), Document.verifySign and
// the getters of the Java Sign class over a signature record.
#include "api/doc_handle.h"
#include "api/doc_sign.h"
#include "api/page_handle.h"
#include "base/io_stream.h"
#include "base/mem_block.h"
#include "base/pdf_text.h"
#include "document/pages/form_xobject.h"
#include "forms/signature_record.h"
#include "forms/signature_verify.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

// The signer names pass a buffer of this size.
constexpr int32_t kNameRoom = 1020;

// A PDF text string of the record as a Java string: room for every
// character of PDFDocEncoding or UTF-16 to grow into three UTF-8 bytes.
jstring recordText(JNIEnv* env, jlong sign, ByteString SignatureRecord::*member) {
  auto r = fromHandle<SignatureRecord>(sign);
  if (r == nullptr) return nullptr;
  const ByteString& s = r->*member;
  const int64_t room = 3 * static_cast<int64_t>(s.length) + 4;
  MemBlock<char> text;
  if (s.length < 0 || room > INT32_MAX || !text.allocate(static_cast<size_t>(room))) return nullptr;
  const int32_t n = pdfTextToUtf8(&s, text.get(), static_cast<int32_t>(room) - 2);
  text.get()[n > 0 ? n : 0] = 0;
  return newJavaString(env, text.get());
}

}  // namespace

extern "C" {

// 0 when the signature's digest matches the bytes its ByteRange covers and
// those are its whole revision but the Contents string, -1000 when it does
// not match, another negative code when it cannot be checked or leaves out
// bytes (SIGNATURE_PARTIAL).
JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Document_verifySign(JNIEnv*, jclass, jlong doc, jlong sign) {
  auto d = fromHandle<DocHandle>(doc);
  const void* from = nullptr;
  auto r = lookupHeld<SignatureRecord>(sign, &from);
  // A record of another document would be checked against this one's file.
  const auto* page = static_cast<const PageHandle*>(from);
  if (d == nullptr || r == nullptr || page == nullptr || page->doc != d.get()) return -1;
  return d->verifySign(r);
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_sign(JNIEnv* env, jclass, jlong page, jlong form, jfloatArray rect,
                                                     jstring certFile, jstring password, jstring name,
                                                     jstring reason, jstring location, jstring contact) {
  auto p = fromHandle<PageHandle>(page);
  if (p == nullptr || p->doc == nullptr || p->page == nullptr || p->doc->writable == 0 || rect == nullptr ||
      certFile == nullptr || password == nullptr) {
    return SIGN_MISSING_ARGUMENT;
  }
  float r[4];
  if (!readFloats(env, rect, r, 4)) return SIGN_MISSING_ARGUMENT;
  const FixedRect box = {floatToFixed(r[0]), floatToFixed(r[1]), floatToFixed(r[2]), floatToFixed(r[3])};
  JavaUtf8 path(env, certFile);
  JavaUtf8 secret(env, password, true);
  JavaUtf8 n(env, name), re(env, reason), loc(env, location), con(env, contact);
  if (path.get() == nullptr || secret.get() == nullptr) return SIGN_MISSING_ARGUMENT;
  // A certificate file that cannot be opened is one that cannot be loaded.
  FileStream identity;
  if (identity.open(path.get(), 1) != 0) return SIGN_BAD_IDENTITY;
  SignTexts texts;
  texts.name = n.get();
  texts.reason = re.get();
  texts.location = loc.get();
  texts.contact = con.get();
  auto held = fromHandleOf<FormXObject>(form, p->doc);
  const int32_t result = signPage(p->doc, p->page, held, box, &identity, secret.get(), texts);
  identity.close();
  return result;
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Sign_getIssue(JNIEnv* env, jclass, jlong sign) {
  auto r = fromHandle<SignatureRecord>(sign);
  if (r == nullptr) return nullptr;
  char text[kNameRoom];
  getSignIssuer(r, text, kNameRoom);
  return newJavaString(env, text);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Sign_getSubject(JNIEnv* env, jclass, jlong sign) {
  auto r = fromHandle<SignatureRecord>(sign);
  if (r == nullptr) return nullptr;
  char text[kNameRoom];
  getSignSubject(r, text, kNameRoom);
  return newJavaString(env, text);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Sign_getVersion(JNIEnv*, jclass, jlong sign) {
  auto r = fromHandle<SignatureRecord>(sign);
  return r != nullptr ? static_cast<jlong>(getSignVersion(r)) : 0;
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Sign_getName(JNIEnv* env, jclass, jlong sign) {
  return recordText(env, sign, &SignatureRecord::name);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Sign_getLocation(JNIEnv* env, jclass, jlong sign) {
  return recordText(env, sign, &SignatureRecord::location);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Sign_getReason(JNIEnv* env, jclass, jlong sign) {
  return recordText(env, sign, &SignatureRecord::reason);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Sign_getContact(JNIEnv* env, jclass, jlong sign) {
  return recordText(env, sign, &SignatureRecord::contactInfo);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Sign_getModDT(JNIEnv* env, jclass, jlong sign) {
  return recordText(env, sign, &SignatureRecord::date);
}

}  // extern "C"
