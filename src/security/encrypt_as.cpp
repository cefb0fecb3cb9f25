// The Encrypt dictionaries of Encrypt As: revision 4 with the AESV2 crypt
// filter and revision 6 with AESV3. File keys (revision 6), salts and every
// IV come from OpenSSL's cryptographic random source.
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>

#include "security/aes.h"
#include "security/doc_encryptor.h"
#include "security/md5.h"
#include "security/password_algorithms.h"
#include "security/rc4.h"
#include "security/secret_bytes.h"

namespace vex {

namespace {

// Revision 6 U and O: 32-byte hash, 8-byte validation salt, 8-byte key salt
// and zero bytes up to this length.
constexpr int32_t kR6HashFieldLength = 127;

// Wiped when it goes out of scope.
template <int N>
struct Secret {
  uint8_t bytes[N];
  ~Secret() { OPENSSL_cleanse(bytes, N); }
};

bool randomBytes(uint8_t* out, int32_t n) { return RAND_bytes(out, n) == 1; }

// The password that stands for the owner: the owner password, or the user
// password when the owner password is empty.
const ByteString& ownerOrUser(const ByteString& user, const ByteString& owner) {
  return owner.bytes && owner.length > 0 ? owner : user;
}

// {CF {StdCF {AuthEvent /DocOpen, CFM cfm, Length bytes}}, Filter, StmF,
// StrF}, the entries both revisions share.
bool putCryptFilter(PdfDict* dict, const char* cfm, int32_t lengthBytes) {
  PdfDict stdCf;
  PdfDict cf;
  bool ok = dictSetName(&stdCf, "AuthEvent", "DocOpen") && dictSetName(&stdCf, "CFM", cfm) &&
            dictSetInt(&stdCf, "Length", lengthBytes) && dictSetDict(&cf, "StdCF", &stdCf) &&
            dictSetDict(dict, "CF", &cf) && dictSetName(dict, "Filter", "Standard") &&
            dictSetName(dict, "StmF", "StdCF") && dictSetName(dict, "StrF", "StdCF");
  clearDict(&stdCf);
  clearDict(&cf);
  return ok;
}

// AES-256 CBC with an all-zero IV and no padding of the 32-byte file key
// under kek (UE and OE).
void wrapFileKey(const uint8_t kek[32], const uint8_t key[32], uint8_t out[32]) {
  AesContext aes;
  aes.setEncryptKey(kek, 256);
  uint8_t iv[16] = {};
  aesCbcEncrypt(aes, 32, iv, key, out);
}

// One revision 6 hash field (U or O) and its wrapped key (UE or OE) for a
// password; uData is null for U and the first 48 bytes of U for O.
bool hashFieldR6(const ByteString& password, const uint8_t* uData, const uint8_t key[32],
                 uint8_t field[kR6HashFieldLength], uint8_t wrapped[32]) {
  uint8_t salts[16];
  Secret<32> kek;
  std::memset(field, 0, kR6HashFieldLength);
  if (!randomBytes(salts, sizeof salts) ||
      !computeHardenedHash(password.bytes, password.length, salts, uData, field) ||
      !computeHardenedHash(password.bytes, password.length, salts + 8, uData, kek.bytes)) {
    return false;
  }
  std::memcpy(field + 32, salts, sizeof salts);
  wrapFileKey(kek.bytes, key, wrapped);
  return true;
}

// Revision 4 O: the padded user password RC4-encrypted under the owner key,
// then 19 more times under that key XOR-ed with 1 to 19.
void ownerHashR4(const ByteString& user, const ByteString& owner, uint8_t out[32]) {
  Secret<32> padded;
  Secret<16> key;
  Secret<16> roundKey;
  const ByteString& source = ownerOrUser(user, owner);
  padPassword(source.bytes, source.length, padded.bytes);
  md5Digest(padded.bytes, 32, key.bytes);
  for (int i = 0; i < 50; i++) md5Digest(key.bytes, 16, key.bytes);
  padPassword(user.bytes, user.length, out);
  for (int i = 0; i <= 19; i++) {
    for (int k = 0; k < 16; k++) roundKey.bytes[k] = uint8_t(key.bytes[k] ^ i);
    rc4Crypt(roundKey.bytes, 16, out, out, 32);
  }
}

}  // namespace

bool buildEncryptR4(PdfDict* dict, const ByteString& user, const ByteString& owner, int32_t permissions,
                    const ByteString& firstId, bool encryptMetadata, ByteString* fileKey) {
  uint8_t o[32];
  uint8_t u[32];
  Secret<kMaxFileKeyLength> key;
  ownerHashR4(user, owner, o);
  StandardKeyParams p;
  p.revision = 4;
  p.keyLength = 16;
  p.encryptMetadata = encryptMetadata ? 1 : 0;
  p.permissions = permissions;
  p.id = firstId.bytes;
  p.idLength = firstId.bytes ? firstId.length : 0;
  p.o = o;
  p.oLength = 32;
  if (!computeUserHash(p, user.bytes, user.length, u, key.bytes)) return false;
  bool ok = putCryptFilter(dict, "AESV2", 16) && dictSetInt(dict, "Length", 128) && dictSetString(dict, "O", o, 32) &&
            dictSetInt(dict, "P", permissions) && dictSetInt(dict, "R", 4) && dictSetString(dict, "U", u, 32) &&
            dictSetInt(dict, "V", 4);
  if (ok && !encryptMetadata) ok = dictSetBool(dict, "EncryptMetadata", 0);
  return ok && setSecretBytes(fileKey, key.bytes, 16);
}

bool buildEncryptR6(PdfDict* dict, const ByteString& user, const ByteString& owner, int32_t permissions,
                    bool encryptMetadata, ByteString* fileKey) {
  Secret<32> key;
  uint8_t u[kR6HashFieldLength];
  uint8_t o[kR6HashFieldLength];
  uint8_t ue[32];
  uint8_t oe[32];
  if (!randomBytes(key.bytes, 32) || !hashFieldR6(user, nullptr, key.bytes, u, ue) ||
      !hashFieldR6(ownerOrUser(user, owner), u, key.bytes, o, oe)) {
    return false;
  }
  // Perms: P, FF FF FF FF, T or F for the metadata, "adb", four more bytes;
  // one AES-256 block under the file key.
  uint8_t perms[16] = {uint8_t(permissions), uint8_t(permissions >> 8), uint8_t(permissions >> 16),
                       uint8_t(uint32_t(permissions) >> 24), 0xFF, 0xFF, 0xFF, 0xFF,
                       uint8_t(encryptMetadata ? 'T' : 'F'), 'a', 'd', 'b', 0, 0, 0, 0};
  {
    AesContext aes;
    aes.setEncryptKey(key.bytes, 256);
    aes.encryptBlock(perms, perms);
  }
  bool ok = putCryptFilter(dict, "AESV3", 32) && dictSetInt(dict, "Length", 256) &&
            dictSetString(dict, "O", o, kR6HashFieldLength) && dictSetString(dict, "OE", oe, 32) &&
            dictSetInt(dict, "P", permissions) && dictSetString(dict, "Perms", perms, 16) &&
            dictSetInt(dict, "R", 6) && dictSetString(dict, "U", u, kR6HashFieldLength) &&
            dictSetString(dict, "UE", ue, 32) && dictSetInt(dict, "V", 5);
  if (ok && !encryptMetadata) ok = dictSetBool(dict, "EncryptMetadata", 0);
  return ok && setSecretBytes(fileKey, key.bytes, 32);
}

}  // namespace vex
