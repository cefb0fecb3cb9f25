// The security-handler interface: decides whether an encrypted document may be
// opened, holds the file key and decrypts every string and stream read from
// the file. The standard (password) and public-key (certificate) handlers
// derive from it.
#pragma once

#include <cstdint>

#include "base/byte_string.h"
#include "base/pdf_object.h"
#include "base/status.h"
#include "base/value_crypt.h"
#include "security/secret_bytes.h"

namespace vex {

class EncryptorBase;

class SecurityHandler : public StringDecryptor {
 public:
  SecurityHandler() = default;
  SecurityHandler(const SecurityHandler&) = delete;
  SecurityHandler& operator=(const SecurityHandler&) = delete;

  // Frees every buffer the handler holds; the base wipes and frees the file
  // key.
  virtual void reset() { wipeByteString(&fileKey); }

  // Wipes and frees the file key and clears the dictionary copy. A
  // subclass's destructor runs its own reset first.
  ~SecurityHandler() override {
    wipeByteString(&fileKey);
    clearDict(&encryptDict);
  }

  // Size of the output block decrypt needs for length input bytes; callers
  // allocate this plus one byte for a NUL.
  int32_t outputLength(int32_t length) override { return length; }

  // firstId: the first string of the trailer's ID array, or null.
  // ok when the document may be opened, refused when the handler says no
  // (a wrong password, no recipient, a dictionary it cannot open). The base
  // copies the Encrypt dictionary and accepts; handlers override it with
  // their test.
  virtual Status open(const ByteString* firstId, const PdfDict* encrypt) {
    (void)firstId;
    copyDict(&encryptDict, encrypt);
    return Status::ok;
  }

  // Decrypts length bytes for the object (objNum, gen) into output (which
  // holds outputLength(length) + 1 bytes), writes a NUL after them and stores
  // their count in *outLength. May overwrite the first 16 bytes of input.
  bool decrypt(int32_t objNum, int32_t gen, uint8_t* input, int32_t length, uint8_t* output,
               int32_t* outLength) override = 0;

  // Decrypts the raw data of a stream read from the file. A stream may use
  // another crypt filter than strings do (StmF, the EFF of embedded files, a
  // Crypt entry in its own Filter), so the stream reader passes its
  // dictionary. The base treats it like a string of the same object.
  virtual bool decryptStream(int32_t objNum, int32_t gen, const PdfDict* streamDict, uint8_t* input,
                             int32_t length, uint8_t* output, int32_t* outLength) {
    (void)streamDict;
    return decrypt(objNum, gen, input, length, output, outLength);
  }

  // A new encryptor (owned by the caller) that writes with this handler's key.
  virtual EncryptorBase* createEncryptor() = 0;

  // Deep copy of the document's Encrypt dictionary.
  PdfDict encryptDict;
  // The P value; -1 (every bit set) until a handler reads it.
  int32_t permissions = -1;
  // 0 when the Encrypt dictionary's EncryptMetadata is false.
  int32_t encryptMetadata = 1;
  // Strings and streams of this object number are never decrypted; -1 none.
  int32_t exemptObject = -1;
  // The object number of the Encrypt dictionary when the trailer refers to
  // it: its strings are stored plain. -1 when it is direct.
  int32_t encryptObject = -1;
  ByteString fileKey;
  // 1 standard (password) handler, 2 public-key handler.
  int32_t kind = 0;
};

}  // namespace vex
