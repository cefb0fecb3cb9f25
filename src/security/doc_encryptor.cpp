/*
 * Holds a document's file key, Encrypt dictionary and crypt methods, and encrypts its strings and
 * streams with them. One constructor takes an existing dictionary and key, the other builds both.
 * Each finishes by recording the widest method, which outputLength uses; encrypt and encryptStream
 * choose the method for each call.
 */
#include "security/doc_encryptor.h"

#include "security/object_crypt.h"
#include "security/secret_bytes.h"

namespace vex {

DocEncryptor::DocEncryptor(const PdfDict* encrypt, int32_t exempt, const ByteString& key,
                           const CryptMethods& m, int32_t metadata)
    : exemptObject(exempt), methods(m), encryptMetadata(metadata) {
  if (encrypt) copyDict(&encryptDict, encrypt);
  setSecretBytes(&fileKey, key.bytes, key.bytes ? key.length : 0);
  noteWidestMethod();
}

// The sign of exempt also decides metadata: a negative number means it is encrypted, while 12 sets
// encryptMetadata to 0 and leaves object 12 unencrypted.
DocEncryptor::DocEncryptor(const ByteString& user, const ByteString& owner, int32_t method, int32_t permissions,
                           const ByteString& firstId, int32_t exempt)
    : exemptObject(exempt), encryptMetadata(exempt < 0 ? 1 : 0) {
  const bool ok = method == CRYPT_AES256
                      ? buildEncryptR6(&encryptDict, user, owner, permissions, exempt < 0, &fileKey)
                      : buildEncryptR4(&encryptDict, user, owner, permissions, firstId, exempt < 0, &fileKey);
  if (ok) {
    // Any request other than CRYPT_AES256 was built by buildEncryptR4 and becomes AES-128, even
    // CRYPT_RC4.
    const int32_t m = method == CRYPT_AES256 ? CRYPT_AES256 : CRYPT_AES128;
    methods.strings = methods.streams = methods.files = m;
  } else {
    wipeByteString(&fileKey);
    clearDict(&encryptDict);
  }
  noteWidestMethod();
}

DocEncryptor::~DocEncryptor() { wipeByteString(&fileKey); }

// Reads methods and encryptDict, so it must run after both are set. With all methods at 1, an
// AESV3 entry in CF still raises the result to 3.
void DocEncryptor::noteWidestMethod() {
  widestMethod_ = methods.strongest();
  // A stream's own Crypt filter may name any entry of CF.
  const PdfObject* cf = dictFind(&encryptDict, "CF");
  for (int32_t i = 0; cf && cf->kind == KIND_DICT && cf->dict && i < cf->dict->count; i++) {
    const PdfObject* filter = &cf->dict->entries[i]->value;
    if (filter->kind != KIND_DICT) continue;
    const int32_t m = cryptFilterMethod(filter->dict);
    if (m > widestMethod_) widestMethod_ = m;
  }
}

int32_t DocEncryptor::outputLength(int32_t length) { return encryptedLength(widestMethod_, length); }

bool DocEncryptor::encrypt(int32_t objNum, int32_t gen, const uint8_t* input, int32_t length, uint8_t* output,
                           int32_t* outLength) {
  const int32_t method = objNum == exemptObject ? CRYPT_NONE : methods.strings;
  return encryptObjectData(method, fileKey, objNum, gen, input, length, output, outLength);
}

bool DocEncryptor::encryptStream(int32_t objNum, int32_t gen, const PdfDict* streamDict, const uint8_t* input,
                                 int32_t length, uint8_t* output, int32_t* outLength) {
  // The exemption comes first and overrides even the stream's own Crypt filter.
  const int32_t method =
      objNum == exemptObject ? CRYPT_NONE : streamCryptMethod(methods, &encryptDict, streamDict, encryptMetadata);
  return encryptObjectData(method, fileKey, objNum, gen, input, length, output, outLength);
}

}  // namespace vex
