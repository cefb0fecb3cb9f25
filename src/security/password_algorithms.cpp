/*
 * Checks a password against the Encrypt dictionary's values and recovers the file key.
 * testStandardPassword drives this through testPasswordBytes, which branches on the revision and
 * tries the password as user, then as owner. Revisions 2 to 4 derive the key with MD5 and RC4 and
 * prove it by recomputing U; revisions 5 and 6 hash the password with salts stored in U or O and
 * unwrap a stored key. Encrypt As builds its dictionaries with some of the same functions, so a
 * change here affects writing too.
 */
#include "security/password_algorithms.h"

#include <openssl/crypto.h>

#include <cstring>

#include "base/mem.h"
#include "security/aes.h"
#include "security/md5.h"
#include "security/rc4.h"
#include "security/saslprep.h"
#include "security/secret_bytes.h"
#include "security/sha2.h"

namespace vex {

const uint8_t kPasswordPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                      0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                      0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

namespace {

// Revisions 5 and 6 use at most this many password bytes.
constexpr int32_t kMaxLongPassword = 127;
// Working buffer of the revision 6 hash: 64 copies of the longest sequence
// (password, a 64-byte digest, 48 bytes of U) plus one spare block.
constexpr size_t kHardenedBufferSize = 15360;

inline int32_t clampLength(int32_t length, int32_t most) { return length < 0 ? 0 : length > most ? most : length; }

// The bounds protect fixed buffers: roundKey and the MD5 digest hold 16 bytes, and 32 bytes of O
// are read without further checks.
bool validKeyParams(const StandardKeyParams& p) {
  return p.revision >= 2 && p.revision <= 4 && p.keyLength >= 5 && p.keyLength <= 16 && p.o != nullptr &&
         p.oLength >= 32 && p.idLength >= 0 && (p.id != nullptr || p.idLength == 0);
}

// RC4 of 16 or 32 bytes in place under key, then again under key XOR i for
// i = first..last (counting down when first > last).
void rc4Rounds(uint8_t* data, int32_t dataLength, const uint8_t* key, int32_t keyLength, int first, int last) {
  uint8_t roundKey[16];
  const int step = first <= last ? 1 : -1;
  for (int i = first;; i += step) {
    for (int32_t k = 0; k < keyLength; k++) roundKey[k] = uint8_t(key[k] ^ i);
    rc4Crypt(roundKey, keyLength, data, data, dataLength);
    // Tested after the work, so last is included: 0 to 19 and 19 to 0 both run 20 rounds.
    if (i == last) break;
  }
  OPENSSL_cleanse(roundKey, sizeof roundKey);
}

// The RC4 key of the O value: MD5 of the padded owner password, hashed 50
// more times for revision 3 and later.
void ownerRc4Key(const StandardKeyParams& p, const uint8_t* password, int32_t length, uint8_t digest[16]) {
  uint8_t padded[32];
  padPassword(password, length, padded);
  md5Digest(padded, 32, digest);
  if (p.revision >= 3) {
    // All 16 digest bytes are rehashed whatever the key length, while computeFileKey rehashes only
    // keyLength bytes.
    for (int k = 0; k < 50; k++) md5Digest(digest, 16, digest);
  }
  OPENSSL_cleanse(padded, sizeof padded);
}

// Revision 5: hash = SHA-256(password, validation salt, U data) and the file
// key = AES-256 CBC decryption (zero IV) of 32 bytes of wrapped under
// SHA-256(password, key salt, U data).
void revision5(const uint8_t* password, int32_t length, const uint8_t* saltPair, const uint8_t* uData,
               const uint8_t* wrapped, uint8_t hash[32], uint8_t key[32]) {
  const int32_t pwLength = clampLength(length, kMaxLongPassword);
  uint8_t intermediate[32];
  // Pass 0 takes the validation salt at saltPair and gives the hash; pass 1 takes the key salt 8
  // bytes on and gives the key that unwraps the file key.
  for (int pass = 0; pass < 2; pass++) {
    Sha256Context sha;
    sha.init();
    if (pwLength > 0) sha.update(password, uint32_t(pwLength));
    sha.update(saltPair + 8 * pass, 8);
    if (uData) sha.update(uData, 48);
    sha.final(pass == 0 ? hash : intermediate);
  }
  AesContext aes;
  aes.setDecryptKey(intermediate, 256);
  uint8_t iv[16] = {};
  aesCbcDecrypt(aes, 32, iv, wrapped, key);
  OPENSSL_cleanse(intermediate, sizeof intermediate);
}

// AES-256 CBC decryption (zero IV, no padding) of 32 bytes under key.
void unwrapKey(const uint8_t kek[32], const uint8_t* wrapped, uint8_t key[32]) {
  AesContext aes;
  aes.setDecryptKey(kek, 256);
  uint8_t iv[16] = {};
  aesCbcDecrypt(aes, 32, iv, wrapped, key);
}

// Constant-time comparison of n bytes.
bool sameBytes(const uint8_t* a, const uint8_t* b, int32_t n) { return CRYPTO_memcmp(a, b, size_t(n)) == 0; }

}  // namespace

void padPassword(const uint8_t* password, int32_t length, uint8_t out[32]) {
  // A null password counts as empty and gives the whole padding; 3 bytes are followed by the first
  // 29 padding bytes, and 32 or more leave no room for any.
  const int32_t n = clampLength(password ? length : 0, 32);
  if (n > 0) std::memcpy(out, password, size_t(n));
  std::memcpy(out + n, kPasswordPadding, size_t(32 - n));
}

int32_t standardFileKeyLength(int32_t revision, int32_t method, bool hasLength, int32_t lengthBits) {
  if (revision == 5 || revision == 6) return 32;
  if (revision < 2 || revision > 4 || method == 3) return 0;
  if (method == 2) return 16;
  if (revision == 2 || !hasLength) return 5;
  // 128 bits give 16 bytes and 64 give 8; 200 would give 25 and is held to 16.
  const int32_t bytes = lengthBits >> 3;
  return bytes < 5 ? 5 : bytes > 16 ? 16 : bytes;
}

bool computeFileKey(const StandardKeyParams& p, const uint8_t* password, int32_t length, uint8_t* key) {
  if (!validKeyParams(p)) return false;
  uint8_t padded[32];
  uint8_t digest[16];
  padPassword(password, length, padded);
  // Low byte first whatever the machine's byte order: -4 gives FC FF FF FF.
  const uint8_t perms[4] = {uint8_t(p.permissions), uint8_t(p.permissions >> 8), uint8_t(p.permissions >> 16),
                            uint8_t(uint32_t(p.permissions) >> 24)};
  {
    Md5Context md5;
    md5.init();
    // Password, O, P and ID must be hashed in this order, or the key differs from the one other
    // PDF software derives.
    md5.update(padded, 32);
    md5.update(p.o, 32);
    md5.update(perms, 4);
    if (p.idLength > 0) md5.update(p.id, uint32_t(p.idLength));
    if (p.revision >= 4 && p.encryptMetadata == 0) {
      static const uint8_t kNoMetadata[4] = {0xFF, 0xFF, 0xFF, 0xFF};
      md5.update(kNoMetadata, 4);
    }
    md5.final(digest);
  }
  if (p.revision >= 3) {
    // Only the first keyLength bytes go back in, so for revision 3 and later the key length
    // changes the key's bytes and not just where the digest is cut.
    for (int k = 0; k < 50; k++) md5Digest(digest, uint32_t(p.keyLength), digest);
  }
  std::memcpy(key, digest, size_t(p.keyLength));
  OPENSSL_cleanse(padded, sizeof padded);
  OPENSSL_cleanse(digest, sizeof digest);
  return true;
}

bool computeUserHash(const StandardKeyParams& p, const uint8_t* password, int32_t length, uint8_t hash[32],
                     uint8_t* key) {
  if (!computeFileKey(p, password, length, key)) return false;
  if (p.revision == 2) {
    rc4Crypt(key, p.keyLength, kPasswordPadding, hash, 32);
    return true;
  }
  {
    Md5Context md5;
    md5.init();
    md5.update(kPasswordPadding, 32);
    if (p.idLength > 0) md5.update(p.id, uint32_t(p.idLength));
    md5.final(hash);
  }
  rc4Rounds(hash, 16, key, p.keyLength, 0, 19);
  // testPasswordBytes does not compare this half for revisions 3 and 4; filling it keeps all 32
  // bytes defined, as buildEncryptR4 writes them all as U.
  std::memcpy(hash + 16, kPasswordPadding, 16);
  return true;
}

bool userHashFromOwnerPassword(const StandardKeyParams& p, const uint8_t* password, int32_t length,
                               uint8_t hash[32], uint8_t* key) {
  if (!validKeyParams(p)) return false;
  uint8_t rc4Key[16];
  uint8_t userPassword[32];
  ownerRc4Key(p, password, length, rc4Key);
  // A copy, because the RC4 steps work in place and computeUserHash still needs the original O for
  // the file key.
  std::memcpy(userPassword, p.o, 32);
  if (p.revision == 2) {
    rc4Crypt(rc4Key, p.keyLength, userPassword, userPassword, 32);
  } else {
    rc4Rounds(userPassword, 32, rc4Key, p.keyLength, 19, 0);
  }
  // With the right owner password this is the user password already padded to 32 bytes, which
  // padPassword passes on unchanged. A wrong one gives other bytes, noticed only when the caller
  // compares the hash with U.
  bool ok = computeUserHash(p, userPassword, 32, hash, key);
  OPENSSL_cleanse(rc4Key, sizeof rc4Key);
  OPENSSL_cleanse(userPassword, sizeof userPassword);
  return ok;
}

bool userKeyR5(const StandardKeyParams& p, const uint8_t* password, int32_t length, uint8_t hash[32],
               uint8_t key[32]) {
  // 48 bytes hold the 32-byte hash and two 8-byte salts. True means only that hash and key were
  // computed; the caller must compare hash with U before using key.
  if (!p.u || p.uLength < 48 || !p.ue || p.ueLength < 32) return false;
  revision5(password, length, p.u + 32, nullptr, p.ue, hash, key);
  return true;
}

bool ownerKeyR5(const StandardKeyParams& p, const uint8_t* password, int32_t length, uint8_t hash[32],
                uint8_t key[32]) {
  if (!p.u || p.uLength < 48 || !p.o || p.oLength < 48 || !p.oe || p.oeLength < 32) return false;
  // The first 48 bytes of U go into the owner hash, so O is valid only beside the U it was made
  // with.
  revision5(password, length, p.o + 32, p.u, p.oe, hash, key);
  return true;
}

bool computeHardenedHash(const uint8_t* password, int32_t length, const uint8_t salt[8], const uint8_t* uData,
                         uint8_t out[32]) {
  const int32_t pwLength = password ? clampLength(length, kMaxLongPassword) : 0;
  const int32_t uLength = uData ? 48 : 0;
  uint8_t k[64];
  int32_t kLength = 32;
  {
    Sha256Context sha;
    sha.init();
    if (pwLength > 0) sha.update(password, uint32_t(pwLength));
    sha.update(salt, 8);
    if (uLength > 0) sha.update(uData, uint32_t(uLength));
    sha.final(k);
  }
  uint8_t* buffer = static_cast<uint8_t*>(memAlloc(kHardenedBufferSize));
  if (!buffer) {
    OPENSSL_cleanse(k, sizeof k);
    return false;
  }
  int32_t lastE = 0;
  // Runs at least 64 rounds, then until the last byte of E is at most the round count less 32:
  // after 64 rounds a 32 stops and a 33 goes on. As a byte is at most 255, it ends after 287
  // rounds at the latest.
  for (int32_t rounds = 0; rounds < 64 || lastE > rounds - 32; rounds++) {
    // K1: the sequence (password, K, U data) written once and copied 63 times.
    const int32_t sequence = pwLength + kLength + uLength;
    // The last round encrypted the buffer in place and may have changed K's length, so everything
    // is laid out anew. An 8-byte password with a 32-byte K and no U data gives a 40-byte
    // sequence, 2560 bytes in all.
    if (pwLength > 0) std::memcpy(buffer, password, size_t(pwLength));
    std::memcpy(buffer + pwLength, k, size_t(kLength));
    if (uLength > 0) std::memcpy(buffer + pwLength + kLength, uData, size_t(uLength));
    for (int32_t copy = 1; copy < 64; copy++) std::memcpy(buffer + copy * sequence, buffer, size_t(sequence));
    const int32_t total = 64 * sequence;

    // E: AES-128 CBC of K1 (a multiple of 64 bytes) under K[0..15], IV K[16..31].
    {
      AesContext aes;
      aes.setEncryptKey(k, 128);
      uint8_t iv[16];
      std::memcpy(iv, k + 16, 16);
      aesCbcEncrypt(aes, total, iv, buffer, buffer);
      OPENSSL_cleanse(iv, sizeof iv);
    }
    uint32_t sum = 0;
    for (int b = 0; b < 16; b++) sum += buffer[b];
    // Stands for the first 16 bytes of E as one big-endian number modulo 3. 256 leaves 1 modulo 3,
    // so the byte sum has the same remainder: 0x0102 is 258, and both 258 and 1 + 2 leave 0.
    switch (sum % 3) {
      case 0:
        sha256Digest(buffer, uint32_t(total), k);
        kLength = 32;
        break;
      case 1:
        sha384Digest(buffer, uint32_t(total), k);
        kLength = 48;
        break;
      default:
        sha512Digest(buffer, uint32_t(total), k);
        kLength = 64;
        break;
    }
    lastE = buffer[total - 1];
  }
  std::memcpy(out, k, 32);
  OPENSSL_cleanse(k, sizeof k);
  OPENSSL_cleanse(buffer, kHardenedBufferSize);
  memFree(buffer);
  return true;
}

namespace {

PasswordMatch testPasswordBytes(const StandardKeyParams& p, const uint8_t* password, int32_t length,
                                uint8_t key[kMaxFileKeyLength], int32_t* keyLength) {
  uint8_t hash[32];
  uint8_t candidate[kMaxFileKeyLength];
  PasswordMatch match = PASSWORD_NONE;
  int32_t candidateLength = 0;

  if (p.revision == 5) {
    candidateLength = 32;
    // User comes before owner, so a password that serves as both, as when Encrypt As got no owner
    // password, is reported as PASSWORD_USER.
    if (userKeyR5(p, password, length, hash, candidate) && sameBytes(hash, p.u, 32)) {
      match = PASSWORD_USER;
    } else if (ownerKeyR5(p, password, length, hash, candidate) && sameBytes(hash, p.o, 32)) {
      match = PASSWORD_OWNER;
    }
  } else if (p.revision == 6) {
    candidateLength = 32;
    const bool haveUser = p.u && p.uLength >= 48 && p.ue && p.ueLength >= 32;
    // The owner hash reads 48 bytes of U, so O and OE alone are not enough.
    const bool haveOwner = haveUser && p.o && p.oLength >= 48 && p.oe && p.oeLength >= 32;
    if (haveUser && computeHardenedHash(password, length, p.u + 32, nullptr, hash) && sameBytes(hash, p.u, 32)) {
      // The salt at 32 proved the password; the one at 40 gives the unwrapping key. If this hash
      // fails, match stays PASSWORD_NONE.
      if (computeHardenedHash(password, length, p.u + 40, nullptr, hash)) {
        unwrapKey(hash, p.ue, candidate);
        match = PASSWORD_USER;
      }
    } else if (haveOwner && computeHardenedHash(password, length, p.o + 32, p.u, hash) &&
               sameBytes(hash, p.o, 32)) {
      if (computeHardenedHash(password, length, p.o + 40, p.u, hash)) {
        unwrapKey(hash, p.oe, candidate);
        match = PASSWORD_OWNER;
      }
    }
  } else if (p.revision >= 2 && p.revision <= 4 && p.u && p.uLength >= (p.revision == 2 ? 32 : 16)) {
    // Revision 2 compares all 32 bytes of U; 3 and 4 only the first 16, so a
    // 16-byte U is enough for them.
    candidateLength = p.keyLength;
    const int32_t compared = p.revision == 2 ? 32 : 16;
    if (computeUserHash(p, password, length, hash, candidate) && sameBytes(hash, p.u, compared)) {
      match = PASSWORD_USER;
    } else if (userHashFromOwnerPassword(p, password, length, hash, candidate) &&
               sameBytes(hash, p.u, compared)) {
      match = PASSWORD_OWNER;
    }
  }
  if (match != PASSWORD_NONE) {
    // Without a match key and keyLength are left as they were.
    std::memcpy(key, candidate, size_t(candidateLength));
    *keyLength = candidateLength;
  }
  OPENSSL_cleanse(hash, sizeof hash);
  OPENSSL_cleanse(candidate, sizeof candidate);
  return match;
}

}  // namespace

PasswordMatch testStandardPassword(const StandardKeyParams& p, const uint8_t* password, int32_t length,
                                   uint8_t key[kMaxFileKeyLength], int32_t* keyLength) {
  PasswordMatch match = testPasswordBytes(p, password, length, key, keyLength);
  // Revisions 5 and 6 ask writers to prepare a password with SASLprep before
  // hashing it; when the bytes as given fail, their prepared form is tried.
  if (match != PASSWORD_NONE || (p.revision != 5 && p.revision != 6)) return match;
  ByteString prepared;
  // Retried only when preparation changed the bytes, since the same bytes would just repeat the
  // costly hashing.
  if (saslPrep(password, length, &prepared) &&
      (prepared.length != length || (length > 0 && std::memcmp(prepared.bytes, password, size_t(length)) != 0)))
    match = testPasswordBytes(p, prepared.bytes, prepared.length, key, keyLength);
  wipeByteString(&prepared);
  return match;
}

}  // namespace vex
