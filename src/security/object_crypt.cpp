/*
 * Encrypts or decrypts the bytes of one string or stream. Both directions first settle methods
 * that need no key, then derive the object's key through objectKey into a buffer that wipes
 * itself, then run RC4 or AES in CBC mode. encryptedLength gives the output size for encryption;
 * decryption instead ends its output with a NUL and so needs one byte beyond the input length.
 */
#include "security/object_crypt.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>

#include "security/aes.h"
#include "security/crypt_filter.h"
#include "security/md5.h"
#include "security/rc4.h"

namespace vex {

namespace {

// Wipes a key buffer when the transform is done with it.
struct KeyBuffer {
  // Room for a 32-byte AES-256 key, the longest objectKey writes.
  uint8_t bytes[32];
  ~KeyBuffer() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

void copyOut(const uint8_t* input, int32_t length, uint8_t* output, int32_t* outLength) {
  // memmove, so that input and output may overlap.
  if (length > 0) std::memmove(output, input, static_cast<size_t>(length));
  output[length] = 0;
  *outLength = length;
}

bool refuse(uint8_t* output, int32_t* outLength) {
  output[0] = 0;
  *outLength = 0;
  return false;
}

}  // namespace

int32_t objectKey(int32_t method, const ByteString& fileKey, int32_t objNum, int32_t gen, uint8_t out[32]) {
  const int32_t n = fileKey.bytes ? fileKey.length : 0;
  if (n <= 0) return 0;
  if (method == CRYPT_AES256) {
    if (n != 16 && n != 24 && n != 32) return 0;
    std::memcpy(out, fileKey.bytes, static_cast<size_t>(n));
    return n;
  }
  if (method != CRYPT_RC4 && method != CRYPT_AES128) return 0;
  // Object 0x010203 with generation 0 gives 03 02 01 00 00 before the constant.
  const uint8_t tail[9] = {uint8_t(objNum), uint8_t(objNum >> 8), uint8_t(objNum >> 16), uint8_t(gen),
                           uint8_t(gen >> 8), 's', 'A', 'l', 'T'};
  uint8_t digest[16];
  Md5Context md5;
  md5.init();
  md5.update(fileKey.bytes, static_cast<uint32_t>(n));
  md5.update(tail, method == CRYPT_AES128 ? 9 : 5);
  md5.final(digest);
  // A 5-byte file key gives a 10-byte object key; from 11 bytes on all 16 digest bytes are used.
  const int32_t length = n + 5 < 16 ? n + 5 : 16;
  std::memcpy(out, digest, static_cast<size_t>(length));
  OPENSSL_cleanse(digest, sizeof digest);
  // An AES-128 object key must be whole: a file key under 11 bytes cannot
  // give one.
  if (method == CRYPT_AES128 && length != 16) return 0;
  return length;
}

bool decryptObjectData(int32_t method, const ByteString& fileKey, int32_t objNum, int32_t gen, uint8_t* input,
                       int32_t length, uint8_t* output, int32_t* outLength) {
  if (length < 0) length = 0;
  if (method != CRYPT_RC4 && method != CRYPT_AES128 && method != CRYPT_AES256) {
    copyOut(input, length, output, outLength);
    return true;
  }
  // An IV and one cipher block need 32 bytes, so past this test body is at least 16 and
  // output[body - 1] exists.
  if ((method == CRYPT_AES128 || method == CRYPT_AES256) && length < 32) {
    if (length < 16) {
      copyOut(input, length, output, outLength);
    } else {
      output[0] = 0;
      *outLength = 0;
    }
    return true;
  }
  KeyBuffer key;
  const int32_t keyLength = objectKey(method, fileKey, objNum, gen, key.bytes);
  if (keyLength <= 0) return refuse(output, outLength);
  if (method == CRYPT_RC4) {
    if (!rc4Crypt(key.bytes, keyLength, input, output, length)) return refuse(output, outLength);
    output[length] = 0;
    *outLength = length;
    return true;
  }
  AesContext aes;
  if (!aes.setDecryptKey(key.bytes, keyLength * 8)) return refuse(output, outLength);
  // Whole blocks only: a trailing partial block is neither read nor kept.
  const int32_t body = (length - 16) & ~15;
  // For 50 bytes body is 32: bytes 16 to 47 are decrypted and the last 2 dropped. The input's own
  // IV bytes serve as the chaining buffer, which is why input is not const.
  aesCbcDecrypt(aes, body, input, input + 16, output);
  const int32_t pad = output[body - 1];
  // With body 32 a last byte of 5 leaves 27 bytes. Since body is at least 16, a count of up to 16
  // cannot make n negative.
  const int32_t n = pad > 16 ? 0 : body - pad;
  output[n] = 0;
  *outLength = n;
  return true;
}

int32_t encryptedLength(int32_t method, int32_t length) {
  if (length < 0) return -1;
  if (method != CRYPT_AES128 && method != CRYPT_AES256) return length;
  // Summed in 64 bits, as length + 32 can pass INT32_MAX. Padding adds at least one byte: 15 plain
  // bytes give 32, 16 give 48.
  const int64_t n = (static_cast<int64_t>(length) + 32) & ~int64_t(15);
  return n > INT32_MAX ? -1 : static_cast<int32_t>(n);
}

bool encryptObjectData(int32_t method, const ByteString& fileKey, int32_t objNum, int32_t gen, const uint8_t* input,
                       int32_t length, uint8_t* output, int32_t* outLength) {
  *outLength = 0;
  if (length < 0) return false;
  if (method != CRYPT_RC4 && method != CRYPT_AES128 && method != CRYPT_AES256) {
    if (length > 0) std::memmove(output, input, static_cast<size_t>(length));
    *outLength = length;
    return true;
  }
  const int32_t total = encryptedLength(method, length);
  KeyBuffer key;
  const int32_t keyLength = objectKey(method, fileKey, objNum, gen, key.bytes);
  if (keyLength <= 0 || total < 0) return false;
  if (method == CRYPT_RC4) {
    if (!rc4Crypt(key.bytes, keyLength, input, output, length)) return false;
    *outLength = length;
    return true;
  }
  AesContext aes;
  uint8_t iv[16];
  if (!aes.setEncryptKey(key.bytes, keyLength * 8) || RAND_bytes(iv, sizeof iv) != 1) return false;
  // The ciphertext goes behind the IV. The CBC routine leaves the last
  // ciphertext block in its IV buffer, so it works on a copy.
  uint8_t chain[16];
  std::memcpy(chain, iv, sizeof chain);
  aesCbcEncryptPadded(aes, length, chain, input, output + 16);
  std::memcpy(output, iv, sizeof iv);
  *outLength = total;
  return true;
}

}  // namespace vex
