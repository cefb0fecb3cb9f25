/*
 * AES on single blocks and in CBC mode, with tables built at compile time that join the S-box and
 * the column mixing in one lookup per byte. A context needs a successful setEncryptKey or
 * setDecryptKey before use, and it then serves that direction only, since the two schedules
 * differ. aesCbcEncrypt and aesCbcDecrypt leave the last ciphertext block in the caller's iv, so
 * consecutive calls continue one chain.
 */
#include "security/aes.h"

#include <openssl/crypto.h>

#include <cstring>

#include "security/block_io.h"

namespace vex {

namespace {

// Round tables for little-endian column words: byte 0 of a word is row 0.
struct AesTables {
  uint8_t sbox[256];
  uint8_t invSbox[256];
  uint32_t fwd[4][256];  // fwd[k] is fwd[0] rotated left by 8k bits
  uint32_t inv[4][256];
  uint32_t rcon[10];
};

// Doubles in GF(2^8): a top bit shifted out is folded back as 1B. Hex 57 gives AE, and AE gives
// 47.
constexpr uint8_t xtime(uint8_t x) { return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// Adds the doublings of a picked by the set bits of b; for b = 14 that is 2a ^ 4a ^ 8a.
constexpr uint8_t gfMul(uint8_t a, uint8_t b) {
  uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = xtime(a);
    b >>= 1;
  }
  return r;
}

constexpr uint8_t rotl8(uint8_t x, int n) { return uint8_t((x << n) | (x >> (8 - n))); }
// buildTables asks for n = 0, where the shift right by 32 would be undefined.
constexpr uint32_t rotl32(uint32_t x, int n) { return n == 0 ? x : (x << n) | (x >> (32 - n)); }

constexpr AesTables buildTables() {
  AesTables t{};
  // S-box: walk the multiplicative group with generator 3, pairing each
  // element with its inverse, then apply the affine map.
  uint8_t p = 1, q = 1;
  do {
    // Multiplies p by 3 while the next four lines divide q by 3, so p times q stays 1. After the
    // first step p is 03 and q is F6.
    p = uint8_t(p ^ xtime(p));
    q = uint8_t(q ^ (q << 1));
    q = uint8_t(q ^ (q << 2));
    q = uint8_t(q ^ (q << 4));
    if (q & 0x80) q ^= 0x09;
    uint8_t x = uint8_t(q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3) ^ rotl8(q, 4));
    t.sbox[p] = uint8_t(x ^ 0x63);
  } while (p != 1);
  // Zero has no inverse and the walk never meets it, so it gets the affine constant alone.
  t.sbox[0] = 0x63;
  for (int i = 0; i < 256; i++) t.invSbox[t.sbox[i]] = uint8_t(i);
  for (int i = 0; i < 256; i++) {
    uint8_t s = t.sbox[i];
    // One column of MixColumns, factors 2, 1, 1, 3 from row 0 up. For i = 0, s is 63 and the word
    // is A56363C6.
    uint32_t f = uint32_t(gfMul(s, 2)) | uint32_t(s) << 8 | uint32_t(s) << 16 | uint32_t(gfMul(s, 3)) << 24;
    uint8_t v = t.invSbox[i];
    uint32_t r = uint32_t(gfMul(v, 14)) | uint32_t(gfMul(v, 9)) << 8 | uint32_t(gfMul(v, 13)) << 16 |
                 uint32_t(gfMul(v, 11)) << 24;
    for (int k = 0; k < 4; k++) {
      t.fwd[k][i] = rotl32(f, 8 * k);
      t.inv[k][i] = rotl32(r, 8 * k);
    }
  }
  uint8_t rc = 1;
  // Ten are enough: a 128-bit key uses the most, reaching i / nk - 1 = 9 at word 40.
  for (int i = 0; i < 10; i++) {
    t.rcon[i] = rc;
    rc = xtime(rc);
  }
  return t;
}

constexpr AesTables kT = buildTables();

inline uint32_t subWord(uint32_t w) {
  return uint32_t(kT.sbox[w & 0xFF]) | uint32_t(kT.sbox[(w >> 8) & 0xFF]) << 8 |
         uint32_t(kT.sbox[(w >> 16) & 0xFF]) << 16 | uint32_t(kT.sbox[w >> 24]) << 24;
}

// The 0 for other sizes is what makes setEncryptKey refuse them.
inline int roundsForBits(int32_t bits) { return bits == 128 ? 10 : bits == 192 ? 12 : bits == 256 ? 14 : 0; }

// FIPS 197 key expansion into 4 * (rounds + 1) words.
void expandKey(const uint8_t* key, int32_t bits, uint32_t* w) {
  const int nk = bits / 32;
  const int total = 4 * (roundsForBits(bits) + 1);
  for (int i = 0; i < nk; i++) w[i] = loadLe32(key + 4 * i);
  for (int i = nk; i < total; i++) {
    uint32_t temp = w[i - 1];
    if (i % nk == 0) {
      // With row 0 in the low byte, rotating right by 8 brings row 1 to row 0, and the round
      // constant goes into the low byte.
      temp = subWord((temp >> 8) | (temp << 24)) ^ kT.rcon[i / nk - 1];
    } else if (nk == 8 && i % nk == 4) {
      temp = subWord(temp);
    }
    w[i] = w[i - nk] ^ temp;
  }
}

inline void xorBlock(uint8_t* dst, const uint8_t* a, const uint8_t* b) {
  // Both inputs are loaded before dst is written, so dst may be the same block as either; the CBC
  // code relies on this.
  uint64_t x[2], y[2];
  std::memcpy(x, a, 16);
  std::memcpy(y, b, 16);
  x[0] ^= y[0];
  x[1] ^= y[1];
  std::memcpy(dst, x, 16);
}

// One block through the table-driven rounds. Row r of output column c comes
// from column c + r (encryption, ShiftRows) or c - r (decryption,
// InvShiftRows); the inverse tables carry InvMixColumns, the decryption
// schedule is that of the equivalent inverse cipher.
template <bool kInverse>
void cryptBlock(const uint32_t* rk, int rounds, const uint8_t in[16], uint8_t out[16]) {
  const auto& T = kInverse ? kT.inv : kT.fwd;
  const uint8_t* S = kInverse ? kT.invSbox : kT.sbox;
  constexpr int kRow1 = kInverse ? 3 : 1;
  constexpr int kRow3 = kInverse ? 1 : 3;
  uint32_t s[4], t[4];
  // The whole input is read into s before any output is stored, so in and out may be the same
  // block.
  for (int c = 0; c < 4; c++) s[c] = loadLe32(in + 4 * c) ^ rk[c];
  for (int r = 1; r < rounds; r++) {
    rk += 4;
    for (int c = 0; c < 4; c++) {
      // For column 0, encryption takes rows 0 to 3 from columns 0, 1, 2, 3 and decryption from 0,
      // 3, 2, 1. Results go to t because every column still needs the old s.
      t[c] = T[0][s[c] & 0xFF] ^ T[1][(s[(c + kRow1) & 3] >> 8) & 0xFF] ^ T[2][(s[(c + 2) & 3] >> 16) & 0xFF] ^
             T[3][s[(c + kRow3) & 3] >> 24] ^ rk[c];
    }
    std::memcpy(s, t, sizeof s);
  }
  rk += 4;
  // The last round has no column mixing, so it uses the plain S-box.
  for (int c = 0; c < 4; c++) {
    uint32_t w = uint32_t(S[s[c] & 0xFF]) | uint32_t(S[(s[(c + kRow1) & 3] >> 8) & 0xFF]) << 8 |
                 uint32_t(S[(s[(c + 2) & 3] >> 16) & 0xFF]) << 16 | uint32_t(S[s[(c + kRow3) & 3] >> 24]) << 24;
    storeLe32(out + 4 * c, w ^ rk[c]);
  }
}

}  // namespace

// Has nothing to do: kT is a compile-time constant.
void aesInitTables() {}

// roundKeys_ must point into this object's own array; a copied pointer would refer to the other
// context's keys.
AesContext::AesContext(const AesContext& other) : rounds_(other.rounds_), roundKeys_(keyArray_) {
  std::memcpy(keyArray_, other.keyArray_, sizeof keyArray_);
}

AesContext& AesContext::operator=(const AesContext& other) {
  rounds_ = other.rounds_;
  std::memcpy(keyArray_, other.keyArray_, sizeof keyArray_);
  roundKeys_ = keyArray_;
  return *this;
}

// A plain memset of memory about to die may be optimised away; OPENSSL_cleanse is not.
AesContext::~AesContext() { OPENSSL_cleanse(keyArray_, sizeof keyArray_); }

bool AesContext::setEncryptKey(const uint8_t* key, int32_t bits) {
  int rounds = roundsForBits(bits);
  if (rounds == 0) return false;
  expandKey(key, bits, keyArray_);
  rounds_ = rounds;
  roundKeys_ = keyArray_;
  return true;
}

bool AesContext::setDecryptKey(const uint8_t* key, int32_t bits) {
  // Holds the encryption schedule for the time of the call; its destructor wipes it.
  AesContext enc;
  if (!enc.setEncryptKey(key, bits)) return false;
  const int rounds = enc.rounds_;
  const uint32_t* src = enc.keyArray_;
  // Round keys in reverse order; the inner ones through InvMixColumns.
  for (int r = 0; r <= rounds; r++) {
    for (int c = 0; c < 4; c++) {
      uint32_t w = src[4 * (rounds - r) + c];
      if (r != 0 && r != rounds) {
        // The inverse tables start with invSbox, so going through sbox first cancels it and leaves
        // InvMixColumns alone.
        w = kT.inv[0][kT.sbox[w & 0xFF]] ^ kT.inv[1][kT.sbox[(w >> 8) & 0xFF]] ^
            kT.inv[2][kT.sbox[(w >> 16) & 0xFF]] ^ kT.inv[3][kT.sbox[w >> 24]];
      }
      keyArray_[4 * r + c] = w;
    }
  }
  rounds_ = rounds;
  roundKeys_ = keyArray_;
  return true;
}

void AesContext::encryptBlock(const uint8_t in[16], uint8_t out[16]) const {
  cryptBlock<false>(roundKeys_, rounds_, in, out);
}

void AesContext::decryptBlock(const uint8_t in[16], uint8_t out[16]) const {
  cryptBlock<true>(roundKeys_, rounds_, in, out);
}

void aesCbcDecrypt(const AesContext& ctx, int32_t length, uint8_t iv[16], const uint8_t* in, uint8_t* out) {
  uint8_t kept[16];
  for (int32_t pos = 0; length - pos >= 16; pos += 16) {
    // Kept because decrypting in place overwrites the ciphertext, which is the next block's iv.
    std::memcpy(kept, in + pos, 16);
    ctx.decryptBlock(kept, out + pos);
    xorBlock(out + pos, out + pos, iv);
    std::memcpy(iv, kept, 16);
  }
}

void aesCbcEncrypt(const AesContext& ctx, int32_t length, uint8_t iv[16], const uint8_t* in, uint8_t* out) {
  // Stops at the last whole block; trailing bytes are left alone, and a negative length does
  // nothing.
  for (int32_t pos = 0; length - pos >= 16; pos += 16) {
    xorBlock(out + pos, in + pos, iv);
    ctx.encryptBlock(out + pos, out + pos);
    std::memcpy(iv, out + pos, 16);
  }
}

void aesCbcEncryptPadded(const AesContext& ctx, int32_t length, uint8_t iv[16], const uint8_t* in, uint8_t* out) {
  if (length < 0) length = 0;
  // The output takes whole + 16 bytes: length 20 gives whole 16, rest 4 and 32 bytes out.
  const int32_t whole = length & ~15;
  aesCbcEncrypt(ctx, whole, iv, in, out);
  const int32_t rest = length - whole;
  uint8_t last[16];
  if (rest > 0) std::memcpy(last, in + whole, size_t(rest));
  // Each padding byte holds the padding's length: 12 bytes of 12 for a rest of 4, and a full block
  // of 16s for a rest of 0, so padding is always present.
  std::memset(last + rest, 16 - rest, size_t(16 - rest));
  // Here iv is the last whole ciphertext block, or the caller's own when there was none; it is not
  // moved on past the padded block.
  xorBlock(last, last, iv);
  ctx.encryptBlock(last, out + whole);
  OPENSSL_cleanse(last, sizeof last);
}

}  // namespace vex
