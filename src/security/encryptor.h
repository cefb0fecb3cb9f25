// The encryptor interface through which the writers encrypt the strings and
// streams of the objects they write. A concrete encryptor (the document
// encryptor made from a security handler or for Encrypt As) derives from it.
#pragma once

#include <cstdint>

#include "base/pdf_object.h"
#include "base/value_crypt.h"

namespace vex {

class EncryptorBase : public ObjectEncryptor {
 public:
  EncryptorBase() = default;
  EncryptorBase(const EncryptorBase&) = delete;
  EncryptorBase& operator=(const EncryptorBase&) = delete;

  // Clears the Encrypt dictionary.
  ~EncryptorBase() override { clearDict(&encryptDict); }

  // Size of the output block needed to encrypt length plain bytes. The base
  // keeps the length (no padding, no IV).
  int32_t outputLength(int32_t length) override { return length; }

  // Encrypts length bytes of input for the object (objNum, gen) into output,
  // which holds outputLength(length) bytes, and stores the count written in
  // *outLength. Returns true.
  bool encrypt(int32_t objNum, int32_t gen, const uint8_t* input, int32_t length, uint8_t* output,
               int32_t* outLength) override = 0;

  // Encrypts a stream's data. Streams may use another crypt filter than
  // strings (embedded files, a Crypt entry in their Filter), so the writer
  // passes the stream's dictionary. The base encrypts like a string.
  bool encryptStream(int32_t objNum, int32_t gen, const PdfDict* streamDict, const uint8_t* input, int32_t length,
                     uint8_t* output, int32_t* outLength) override {
    (void)streamDict;
    return encrypt(objNum, gen, input, length, output, outLength);
  }

  // The Encrypt dictionary that belongs with the encrypted output.
  PdfDict encryptDict;
};

}  // namespace vex
