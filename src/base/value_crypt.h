// How the object parser and the object writer reach encryption without
// knowing the security handlers: the parser decrypts strings through a
// StringDecryptor, the writer encrypts strings and stream data through an
// ObjectEncryptor. The security handlers and the document encryptor (in
// security/) implement them.
#pragma once

#include <cstdint>

namespace vex {

struct PdfDict;

class StringDecryptor {
 public:
  virtual ~StringDecryptor() = default;
  // Size of the output block decrypt needs for length input bytes; callers
  // allocate this plus one byte for a NUL.
  virtual int32_t outputLength(int32_t length) = 0;
  // Decrypts length bytes for the object (objNum, gen) into output (which
  // holds outputLength(length) + 1 bytes), writes a NUL after them and stores
  // their count in *outLength. May overwrite the first 16 bytes of input.
  virtual bool decrypt(int32_t objNum, int32_t gen, uint8_t* input, int32_t length, uint8_t* output,
                       int32_t* outLength) = 0;
};

class ObjectEncryptor {
 public:
  virtual ~ObjectEncryptor() = default;
  // Size of the output block needed to encrypt length plain bytes.
  virtual int32_t outputLength(int32_t length) = 0;
  // Encrypts length bytes of input for the object (objNum, gen) into output,
  // which holds outputLength(length) bytes, and stores the count written in
  // *outLength.
  virtual bool encrypt(int32_t objNum, int32_t gen, const uint8_t* input, int32_t length, uint8_t* output,
                       int32_t* outLength) = 0;
  // Encrypts a stream's data; the stream's dictionary goes along (a stream
  // may use another crypt filter than the strings of its object).
  virtual bool encryptStream(int32_t objNum, int32_t gen, const PdfDict* streamDict, const uint8_t* input,
                             int32_t length, uint8_t* output, int32_t* outLength) = 0;
};

}  // namespace vex
