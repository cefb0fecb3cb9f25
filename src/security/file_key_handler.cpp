/*
 * Picks a crypt method for each string or stream and passes the bytes with the shared file key to
 * decryptObjectData, so open must have set key and methods first.
 */
#include "security/file_key_handler.h"

#include "security/doc_encryptor.h"
#include "security/object_crypt.h"

namespace vex {

bool FileKeyHandler::decrypt(int32_t objNum, int32_t gen, uint8_t* input, int32_t length, uint8_t* output,
                             int32_t* outLength) {
  // The Encrypt dictionary's strings, O and U among them, are what the key is found from, so they
  // are not encrypted with it.
  const int32_t method = objNum == exemptObject || objNum == encryptObject ? CRYPT_NONE : methods.strings;
  return decryptObjectData(method, fileKey, objNum, gen, input, length, output, outLength);
}

bool FileKeyHandler::decryptStream(int32_t objNum, int32_t gen, const PdfDict* streamDict, uint8_t* input,
                                   int32_t length, uint8_t* output, int32_t* outLength) {
  const int32_t method =
      objNum == exemptObject ? CRYPT_NONE : streamCryptMethod(methods, &encryptDict, streamDict, encryptMetadata);
  return decryptObjectData(method, fileKey, objNum, gen, input, length, output, outLength);
}

EncryptorBase* FileKeyHandler::createEncryptor() {
  return new DocEncryptor(&encryptDict, exemptObject, fileKey, methods, encryptMetadata);
}

}  // namespace vex
