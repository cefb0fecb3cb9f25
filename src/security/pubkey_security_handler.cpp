/*
 * Opens a document encrypted for certificate holders and derives its file key. The constructor
 * loads the identity; open then takes the crypt method, key length and recipient list from the
 * Encrypt dictionary, decrypts one recipient message into 20 seed bytes plus 4 permission bytes,
 * and hands the seed with the whole recipient list to derivePubSecKey. The certificate must be in
 * place before open runs, and reset drops it, so a later open on the same handler refuses.
 */
#include "security/pubkey_security_handler.h"

#include <openssl/crypto.h>

#include <cstring>

#include "base/io_stream.h"
#include "base/mem.h"
#include "security/certificate.h"
#include "security/secret_bytes.h"

namespace vex {

namespace {

// Certificates larger than this are not PKCS#12 identities worth reading.
constexpr int64_t kMaxCertificateSize = 16 * 1024 * 1024;

bool isPubSecFilter(const char* name) {
  return name && (std::strcmp(name, "Adobe.PubSec") == 0 || std::strcmp(name, "Adobe.PPKLite") == 0 ||
                  std::strcmp(name, "Entrust.PPKEF") == 0);
}

const char* nameEntry(const PdfDict* dict, const char* key) {
  const PdfObject* v = dictFind(dict, key);
  return v && v->kind == KIND_NAME ? v->name : nullptr;
}

// An empty array counts as no recipients, so a non-null result has at least one entry.
const PdfArray* recipientsOf(const PdfDict* dict) {
  const PdfObject* v = dict ? dictFind(dict, "Recipients") : nullptr;
  return v && v->kind == KIND_ARRAY && v->array && v->array->count > 0 ? v->array : nullptr;
}

// The key length in bytes a crypt method takes from a Length in bits.
int32_t keyBytesFor(int32_t method, int32_t lengthBits) {
  // A Length below the AES key size is raised to it: AES-128 with Length 40 gives 128 >> 3 = 16
  // bytes, while RC4 with Length 40 stays at 5. Larger values pass through, and derivePubSecKey
  // caps them at the digest size.
  if (method == CRYPT_AES128 && lengthBits < 128) lengthBits = 128;
  if (method == CRYPT_AES256 && lengthBits < 256) lengthBits = 256;
  return lengthBits >> 3;
}

}  // namespace

bool derivePubSecKey(const uint8_t seed[20], const PdfArray* recipients, bool sha256, int32_t encryptMetadata,
                     int32_t keyLength, ByteString* fileKey) {
  if (!recipients || recipients->count <= 0) return false;
  ByteSpan* spans = static_cast<ByteSpan*>(memAlloc(sizeof(ByteSpan) * static_cast<size_t>(recipients->count)));
  if (!spans) return false;
  bool ok = true;
  // The loop stops at the first entry that is not a string. Later spans are then unset, and the
  // hash below is skipped because ok is false.
  for (int32_t i = 0; ok && i < recipients->count; i++) {
    const PdfObject* item = &recipients->items[i];
    ok = item->kind == KIND_STRING;
    spans[i].bytes = item->bytes;
    spans[i].length = ok ? item->length : 0;
  }
  uint8_t digest[32];
  const int32_t digestSize = sha256 ? 32 : 20;
  const int32_t flag = encryptMetadata == 0 ? 1 : 0;
  ok = ok && (sha256 ? pubSecKeySha256(digest, seed, spans, recipients->count, flag)
                     : pubSecKeySha1(digest, seed, spans, recipients->count, flag));
  memFree(spans);
  // The key can be no longer than the digest that makes it.
  const int32_t n = keyLength < digestSize ? keyLength : digestSize;
  // A zero or negative keyLength fails here. Asking for 32 bytes from SHA-1 yields only 20, so the
  // caller has to check the resulting length.
  ok = ok && n > 0 && setSecretBytes(fileKey, digest, n);
  OPENSSL_cleanse(digest, sizeof digest);
  return ok;
}

// The kind is set before any early return, so a handler without a certificate still reports itself
// as kind 2. The size limit also keeps the cast to int32_t lossless, and a short read leaves the
// certificate unset.
PubKeySecurityHandler::PubKeySecurityHandler(IoStream* stream, const char* password) {
  kind = 2;
  if (!stream) return;
  const int64_t size = stream->getSize();
  if (size <= 0 || size > kMaxCertificateSize || !stream->seek(SEEK_FROM_START, 0)) return;
  SizedBuffer* image = newSizedBuffer(static_cast<int32_t>(size));
  if (!image) return;
  if (stream->read(image->bytes(), size) == size) certificate = loadPkcs12(image, password);
  freeSizedBuffer(image);
}

PubKeySecurityHandler::~PubKeySecurityHandler() { reset(); }

void PubKeySecurityHandler::reset() {
  freeCertBundle(certificate);
  // Clearing the pointer matters because the destructor calls reset again and would otherwise free
  // the same bundle twice.
  certificate = nullptr;
  wipeByteString(&fileKey);
}

Status PubKeySecurityHandler::open(const ByteString* firstId, const PdfDict* encrypt) {
  (void)firstId;
  // A null encrypt reuses the dictionary stored by an earlier call.
  if (encrypt) copyDict(&encryptDict, encrypt);
  const PdfDict* d = &encryptDict;
  if (!certificate || d->count == 0 || !isPubSecFilter(nameEntry(d, "Filter"))) return Status::refused;
  encryptInt(d, "P", &permissions);
  const PdfObject* em = dictFind(d, "EncryptMetadata");
  encryptMetadata = em && em->kind == KIND_BOOL ? (em->boolValue != 0) : 1;
  methods = CryptMethods();

  const char* subFilter = nameEntry(d, "SubFilter");
  if (!subFilter) return Status::refused;
  const PdfArray* recipients = nullptr;
  int32_t lengthBits = 128;
  int32_t method = CRYPT_NONE;
  bool sha256 = false;  // s3 and s4 always hash with SHA-1
  if (std::strcmp(subFilter, "adbe.pkcs7.s3") == 0 || std::strcmp(subFilter, "adbe.pkcs7.s4") == 0) {
    methods.strings = methods.streams = methods.files = method = CRYPT_RC4;
    encryptInt(d, "Length", &lengthBits);
    recipients = recipientsOf(d);
  } else if (std::strcmp(subFilter, "adbe.pkcs7.s5") == 0) {
    const PdfObject* cf = dictFind(d, "CF");
    if (!cf || cf->kind != KIND_DICT) return Status::refused;
    methods = readCryptFilters(d);
    // The recipients live in the crypt filter that streams use, else in the
    // one strings or embedded files use.
    const char* names[3] = {encryptName(d, "StmF"), encryptName(d, "StrF"), encryptName(d, "EFF")};
    // The first named filter that has recipients supplies the list, method, length and metadata
    // setting together; values from different filters are not mixed.
    for (const char* name : names) {
      const PdfDict* filter = cryptFilterDict(d, name);
      if (!filter || !recipientsOf(filter)) continue;
      recipients = recipientsOf(filter);
      method = cryptFilterMethod(filter);
      encryptInt(filter, "Length", &lengthBits);
      // Public-key crypt filters may carry their own EncryptMetadata.
      const PdfObject* fem = dictFind(filter, "EncryptMetadata");
      // This overrides the value read from the Encrypt dictionary and changes the file key,
      // because the setting is part of the digest input.
      if (fem && fem->kind == KIND_BOOL) encryptMetadata = fem->boolValue != 0;
      // Keys over 16 bytes switch the digest: AES-256 gives 32 and uses SHA-256, while a 128-bit
      // key gives 16 and stays with SHA-1.
      sha256 = keyBytesFor(method, lengthBits) > 16;
      break;
    }
  } else {
    return Status::refused;
  }
  // Even crypt filters that decrypt nothing open only for a recipient.
  if (!recipients) return Status::refused;

  // Every recipient group is tried in turn.
  uint8_t message[24];
  bool opened = false;
  // Entries that are not strings are skipped while looking for a message that opens, but
  // derivePubSecKey hashes the full list and still fails on one.
  for (int32_t i = 0; !opened && i < recipients->count; i++) {
    const PdfObject* item = &recipients->items[i];
    if (item->kind != KIND_STRING || !item->bytes) continue;
    opened = decryptPubSecSeed(certificate, message, item->bytes, item->length) >= 24;
  }
  bool ok = false;
  if (opened) {
    // The four bytes are little-endian, so FC FF FF FF becomes -4. Widening to unsigned first
    // keeps the top byte from being shifted into a sign bit.
    permissions = int32_t(uint32_t(message[20]) | uint32_t(message[21]) << 8 | uint32_t(message[22]) << 16 |
                          uint32_t(message[23]) << 24);
    const int32_t keyBytes = keyBytesFor(method, lengthBits);
    ok = derivePubSecKey(message, recipients, sha256, encryptMetadata, keyBytes, &fileKey);
    // The RC4 and AES-128 object keys need at least 5 and 11 key bytes;
    // AES-256 takes the key itself and needs all 32.
    const int32_t need = method == CRYPT_AES256 ? 32 : method == CRYPT_AES128 ? 16 : 5;
    if (ok && fileKey.length < need) {
      wipeByteString(&fileKey);
      ok = false;
    }
  }
  // Wiped on success and failure alike, since the seed together with the recipient strings yields
  // the file key.
  OPENSSL_cleanse(message, sizeof message);
  if (!ok) methods = CryptMethods();
  return ok ? Status::ok : Status::refused;
}

}  // namespace vex
