// What the standard and the public-key security handlers share once open has
// found the file key: decryption of strings and streams with the crypt
// methods the Encrypt dictionary chose, and the encryptor that writes with
// the same key.
#pragma once

#include <cstdint>

#include "security/crypt_filter.h"
#include "security/security_handler.h"

namespace vex {

class FileKeyHandler : public SecurityHandler {
 public:
  // Strings, through StrF's method (nothing for the exempt object and the
  // Encrypt dictionary's own object).
  bool decrypt(int32_t objNum, int32_t gen, uint8_t* input, int32_t length, uint8_t* output,
               int32_t* outLength) override;
  // Streams, through the method streamCryptMethod chooses for the dictionary.
  bool decryptStream(int32_t objNum, int32_t gen, const PdfDict* streamDict, uint8_t* input, int32_t length,
                     uint8_t* output, int32_t* outLength) override;
  // A DocEncryptor with copies of the dictionary, key, methods and exempt
  // object.
  EncryptorBase* createEncryptor() override;

  // Set by open; all 0 (nothing decrypted) until then.
  CryptMethods methods;
};

}  // namespace vex
