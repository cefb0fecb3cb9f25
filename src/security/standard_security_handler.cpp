#include "security/standard_security_handler.h"

#include <openssl/crypto.h>

#include <cstring>

#include "security/password_algorithms.h"

namespace vex {

namespace {

// Copies the entry when it is a string; anything else leaves dest empty.
void copyStringEntry(const PdfDict* dict, const char* key, ByteString* dest) {
  const PdfObject* v = dictFind(dict, key);
  if (v && v->kind == KIND_STRING) setByteString(dest, v->bytes, v->length);
}

bool hasName(const PdfDict* dict, const char* key, const char* text) {
  const PdfObject* v = dictFind(dict, key);
  return v && v->kind == KIND_NAME && v->name && std::strcmp(v->name, text) == 0;
}

}  // namespace

StandardSecurityHandler::StandardSecurityHandler(const uint8_t* pw, int32_t length) {
  kind = 1;
  if (pw && length > 0) setSecretBytes(&password, pw, length);
}

StandardSecurityHandler::~StandardSecurityHandler() { reset(); }

void StandardSecurityHandler::dropOpenState() {
  clearByteString(&u);
  clearByteString(&o);
  clearByteString(&ue);
  clearByteString(&oe);
  clearByteString(&firstId);
  wipeByteString(&password);
}

void StandardSecurityHandler::reset() {
  dropOpenState();
  wipeByteString(&fileKey);
}

Status StandardSecurityHandler::open(const ByteString* id, const PdfDict* encrypt) {
  bool accepted = false;
  passwordMatch = PASSWORD_NONE;
  if (encrypt) copyDict(&encryptDict, encrypt);
  const PdfDict* d = &encryptDict;
  if (d->count > 0 && hasName(d, "Filter", "Standard") && dictFind(d, "U") && dictFind(d, "O")) {
    encryptInt(d, "V", &v);
    encryptInt(d, "R", &r);
    int32_t lengthBits = 0;
    const bool hasLength = encryptInt(d, "Length", &lengthBits);
    if (id && id->bytes && id->length > 0) setByteString(&firstId, id->bytes, id->length);
    copyStringEntry(d, "U", &u);
    copyStringEntry(d, "O", &o);
    copyStringEntry(d, "UE", &ue);
    copyStringEntry(d, "OE", &oe);
    encryptInt(d, "P", &permissions);
    const PdfObject* em = dictFind(d, "EncryptMetadata");
    encryptMetadata = em && em->kind == KIND_BOOL ? (em->boolValue != 0) : 1;

    // Strings, streams and embedded files each take the method of their own
    // crypt filter from V 4 on; every crypt filter shares the one file key.
    methods = CryptMethods();
    if (r == 5 || r == 6 || (r == 4 && v == 4)) {
      methods = readCryptFilters(d);
    } else if (r == 2 || r == 3) {
      methods.strings = methods.streams = methods.files = CRYPT_RC4;
    }
    keyLength = standardFileKeyLength(r, methods.strongest(), hasLength, lengthBits);

    StandardKeyParams p;
    p.revision = r;
    p.keyLength = keyLength;
    p.encryptMetadata = encryptMetadata;
    p.permissions = permissions;
    p.id = firstId.bytes;
    p.idLength = firstId.length;
    p.u = u.bytes;
    p.uLength = u.length;
    p.o = o.bytes;
    p.oLength = o.length;
    p.ue = ue.bytes;
    p.ueLength = ue.length;
    p.oe = oe.bytes;
    p.oeLength = oe.length;
    uint8_t key[kMaxFileKeyLength];
    int32_t length = 0;
    PasswordMatch match =
        keyLength > 0 ? testStandardPassword(p, password.bytes, password.length, key, &length) : PASSWORD_NONE;
    // Revisions 3 and 4 without Length mean 40 bits, but writers that left
    // Length out also made 128-bit keys: that length is tried second.
    if (match == PASSWORD_NONE && (r == 3 || r == 4) && !hasLength && keyLength == 5) {
      p.keyLength = 16;
      match = testStandardPassword(p, password.bytes, password.length, key, &length);
      if (match != PASSWORD_NONE) keyLength = 16;
    }
    if (match != PASSWORD_NONE && setSecretBytes(&fileKey, key, length)) {
      accepted = true;
      passwordMatch = match;
      if (match == PASSWORD_OWNER) permissions = -1;
    } else if (match == PASSWORD_NONE && dictFind(d, "EFF") != nullptr && methods.strings == CRYPT_NONE &&
               methods.streams == CRYPT_NONE) {
      // Only embedded files are encrypted (an EFOpen document): it opens
      // without the password; without the key those files fail to read
      // (and a save that would rewrite them fails) instead of giving their
      // ciphertext.
      accepted = true;
    }
    OPENSSL_cleanse(key, sizeof key);
  }
  dropOpenState();
  return accepted ? Status::ok : Status::refused;
}

}  // namespace vex
