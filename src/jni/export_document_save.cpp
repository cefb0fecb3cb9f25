// Saving exports: the incremental save into the open file, Save As and
// Encrypt As into a new file (written beside the target and renamed over it
// only when every write succeeded), and the encryption test.
#include <memory>

#include "api/doc_handle.h"
#include "api/doc_save.h"
#include "api/safe_file_writer.h"
#include "base/byte_string.h"
#include "jni/jni_support.h"
#include "security/doc_encryptor.h"
#include "security/security_handler.h"
#include "writer/incremental_save.h"

using namespace vex;

namespace {

HandleUse<DocHandle> docOf(jlong handle) { return fromHandle<DocHandle>(handle); }

bool encrypted(const DocHandle* d) { return d->core.securityFilter[0] != 0 && d->core.security != nullptr; }

// An encryptor with the key of the open document, when it is encrypted.
std::unique_ptr<EncryptorBase> ownEncryptor(DocHandle* d) {
  if (!encrypted(d) || d->securityHandler == nullptr) return nullptr;
  return std::unique_ptr<EncryptorBase>(d->securityHandler->createEncryptor());
}

// The bytes of a Java string as a byte string (empty for null).
ByteString passwordBytes(const JavaUtf8& s) {
  ByteString b;
  if (s.get() != nullptr) setByteString(&b, s.get(), s.length());
  return b;
}

void wipe(ByteString* b) {
  if (b->bytes != nullptr) {
    volatile uint8_t* p = b->bytes;
    for (int32_t i = 0; i < b->length; i++) p[i] = 0;
  }
  clearByteString(b);
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_save(JNIEnv*, jclass, jlong doc) {
  auto d = docOf(doc);
  if (d == nullptr || d->writable == 0) return JNI_FALSE;
  std::unique_ptr<EncryptorBase> enc = ownEncryptor(d);
  if (encrypted(d) && d->securityHandler != nullptr && enc == nullptr) return JNI_FALSE;
  return d->saveDocument(enc.get()) == SAVE_DONE ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_saveAs(JNIEnv* env, jclass, jlong doc, jstring path,
                                                               jboolean removeSecurity) {
  auto d = docOf(doc);
  if (d == nullptr) return JNI_FALSE;
  JavaUtf8 p(env, path);
  if (p.get() == nullptr) return JNI_FALSE;
  std::unique_ptr<EncryptorBase> enc;
  if (!removeSecurity) {
    enc = ownEncryptor(d);
    // An encrypted document is not written out in the clear by accident.
    if (encrypted(d) && enc == nullptr) return JNI_FALSE;
  }
  SafeFileWriter out;
  if (!out.begin(p.get())) return JNI_FALSE;
  if (saveDocumentTo(d, &out, enc.get()) != SAVE_DONE) return JNI_FALSE;
  return out.commit() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_encryptAs(JNIEnv* env, jclass, jlong doc, jstring path,
                                                                  jstring userPassword, jstring ownerPassword,
                                                                  jint permission, jint method, jbyteArray id) {
  auto d = docOf(doc);
  if (d == nullptr || id == nullptr) return JNI_FALSE;
  if (env->GetArrayLength(id) != 32 || javaFailed(env)) return JNI_FALSE;
  uint8_t ids[32];
  if (!readBytes(env, id, ids, 32)) return JNI_FALSE;
  JavaUtf8 p(env, path);
  if (p.get() == nullptr) return JNI_FALSE;
  JavaUtf8 user(env, userPassword, true), owner(env, ownerPassword, true);
  ByteString u = passwordBytes(user), o = passwordBytes(owner), first;
  user.clear();
  owner.clear();
  setByteString(&first, ids, 16);
  const int32_t perm = static_cast<int32_t>((static_cast<uint32_t>(permission) & 0xF3Cu) | 0xFFFFF0C0u);
  DocEncryptor enc(u, o, method, perm, first, -1);
  wipe(&u);
  wipe(&o);
  clearByteString(&first);
  if (!enc.ready()) return JNI_FALSE;
  SafeFileWriter out;
  if (!out.begin(p.get())) return JNI_FALSE;
  if (encryptDocumentTo(d, &out, &enc, ids) != SAVE_DONE) return JNI_FALSE;
  return out.commit() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_isEncrypted(JNIEnv*, jclass, jlong doc) {
  auto d = docOf(doc);
  return d != nullptr && encrypted(d) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
