// The document encryptor: what the writers encrypt strings and streams with.
// Made from a bound security handler (the document keeps its encryption) or
// for Encrypt As, which builds a new standard-handler Encrypt dictionary
// (revision 4 AES-128 or revision 6 AES-256) with a new random file key.
#pragma once

#include <cstdint>

#include "base/byte_string.h"
#include "security/crypt_filter.h"
#include "security/encryptor.h"

namespace vex {

class DocEncryptor : public EncryptorBase {
 public:
  // From a handler: copies of its Encrypt dictionary, exempt object, file
  // key and crypt methods.
  DocEncryptor(const PdfDict* encrypt, int32_t exemptObject, const ByteString& fileKey,
               const CryptMethods& methods, int32_t encryptMetadata);
  // Encrypt As: a new dictionary for the passwords (the user password stands
  // in for an empty owner password), the permission word P and the first ID
  // string. method 3 makes revision 6 (AES-256); any other value revision 4
  // (AES-128). A non-negative exempt object is written unencrypted, and the
  // dictionary then says EncryptMetadata false.
  DocEncryptor(const ByteString& userPassword, const ByteString& ownerPassword, int32_t method,
               int32_t permissions, const ByteString& firstId, int32_t exemptObject);
  ~DocEncryptor() override;

  // False when the encryptor has no usable key (the random source or an
  // allocation failed while building it); it must not be used then.
  bool ready() const { return fileKey.length > 0; }

  // Room for the largest output any of its crypt filters makes.
  int32_t outputLength(int32_t length) override;
  // Strings, with StrF's method.
  bool encrypt(int32_t objNum, int32_t gen, const uint8_t* input, int32_t length, uint8_t* output,
               int32_t* outLength) override;
  bool encryptStream(int32_t objNum, int32_t gen, const PdfDict* streamDict, const uint8_t* input,
                     int32_t length, uint8_t* output, int32_t* outLength) override;

  int32_t exemptObject = -1;
  ByteString fileKey;
  CryptMethods methods;
  int32_t encryptMetadata = 1;

 private:
  // The strongest method any crypt filter of the dictionary names.
  int32_t widestMethod_ = CRYPT_NONE;
  void noteWidestMethod();
};

// Builders of the Encrypt As dictionaries. Each fills the dictionary and
// writes the 16- or 32-byte file key; false when no random bytes could be
// had or the hash's working buffer could not be allocated.
bool buildEncryptR4(PdfDict* dict, const ByteString& user, const ByteString& owner, int32_t permissions,
                    const ByteString& firstId, bool encryptMetadata, ByteString* fileKey);
bool buildEncryptR6(PdfDict* dict, const ByteString& user, const ByteString& owner, int32_t permissions,
                    bool encryptMetadata, ByteString* fileKey);

}  // namespace vex
