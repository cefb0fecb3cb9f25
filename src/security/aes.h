// AES block cipher (FIPS 197) with the CBC modes the security handlers and
// the encryptor use. Table driven: four 32-bit round tables per direction.
#pragma once

#include <cstdint>

namespace vex {

// Kept for the start-up sequence of the global resources. The round tables
// are compile-time constants, so every key schedule finds them ready even
// when this has not run; calling it any number of times is harmless.
void aesInitTables();

// An expanded key for one direction. Owns no memory; the destructor wipes
// the round keys.
class AesContext {
 public:
  AesContext() : roundKeys_(keyArray_) {}
  AesContext(const AesContext& other);
  AesContext& operator=(const AesContext& other);
  ~AesContext();

  // 128, 192 or 256 bits give 10, 12 or 14 rounds. Any other size returns
  // false and leaves the context as it was.
  bool setEncryptKey(const uint8_t* key, int32_t bits);
  // The same sizes; the schedule of the equivalent inverse cipher.
  bool setDecryptKey(const uint8_t* key, int32_t bits);

  // One block; in and out may be the same buffer. The context must hold a
  // key schedule of the matching direction.
  void encryptBlock(const uint8_t in[16], uint8_t out[16]) const;
  void decryptBlock(const uint8_t in[16], uint8_t out[16]) const;

  int32_t rounds() const { return rounds_; }

 private:
  int32_t rounds_ = 0;
  uint32_t* roundKeys_;  // first round-key word, inside keyArray_
  uint32_t keyArray_[64] = {};
};

// CBC decryption of the whole 16-byte blocks of length bytes (a trailing
// partial block is neither read nor written). For each block the IV buffer is
// XOR-ed into the decrypted block and then replaced by the ciphertext block,
// so it ends holding the last ciphertext block. in and out may be the same.
void aesCbcDecrypt(const AesContext& ctx, int32_t length, uint8_t iv[16], const uint8_t* in, uint8_t* out);

// CBC encryption of the whole 16-byte blocks of length bytes, no padding; the
// IV buffer ends holding the last ciphertext block. in and out may be the same.
void aesCbcEncrypt(const AesContext& ctx, int32_t length, uint8_t iv[16], const uint8_t* in, uint8_t* out);

// CBC encryption with PKCS#7 padding, always padded: writes
// (length / 16 + 1) * 16 bytes. The IV buffer holds the last whole-block
// ciphertext afterwards, not the padding block's. in and out may be the same
// buffer when it has room for the extra block.
void aesCbcEncryptPadded(const AesContext& ctx, int32_t length, uint8_t iv[16], const uint8_t* in, uint8_t* out);

}  // namespace vex
