/*
 * Computes MD5 digests piece by piece. A caller runs init, then update as often as needed, then
 * final; update counts the message bits and hands the bytes to feedBlocks, which passes 64-byte
 * blocks to transform to be folded into the four state words. The bit count also tells how full
 * the partial-block buffer is, so the two must move together. md5Digest wraps the sequence for one
 * range.
 */
#include "security/md5.h"

#include <openssl/crypto.h>

#include "security/block_io.h"

namespace vex {

namespace {

// n must be 1 to 31, since a shift by 32 is undefined; the steps use 4 to 23.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The sine table of RFC 1321: floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr uint8_t kPadding[64] = {0x80};

// Only a is assigned, so successive calls list the variables rotated by one place instead of
// moving values between them.
#define MD5_STEP(f, a, b, c, d, x, s, i) \
  a = b + rotl(a + f(b, c, d) + (x) + kSine[i], s)
// Bitwise choice: y where x has a 1, z where it has a 0. MD5_G chooses between x and y by the bits
// of z.
#define MD5_F(x, y, z) (((x) & (y)) | (~(x) & (z)))
#define MD5_G(x, y, z) (((x) & (z)) | ((y) & ~(z)))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

}  // namespace

Md5Context::~Md5Context() {
  OPENSSL_cleanse(state_, sizeof state_);
  OPENSSL_cleanse(buffer_, sizeof buffer_);
}

void Md5Context::init() {
  state_[0] = 0x67452301;
  state_[1] = 0xefcdab89;
  state_[2] = 0x98badcfe;
  state_[3] = 0x10325476;
  bitCount_[0] = bitCount_[1] = 0;
}

void Md5Context::update(const uint8_t* bytes, uint32_t length) {
  if (length == 0) return;
  // Taken before the bit count moves on: after 70 bytes it is 560 bits, and 560 / 8 modulo 64
  // gives 6 buffered bytes.
  const uint32_t used = (bitCount_[0] >> 3) & 63;
  const uint32_t lowBits = length << 3;
  bitCount_[0] += lowBits;
  // The low word wrapped if it ended below what was added. The next line adds the bits that length
  // << 3 lost: 0x20000000 bytes add 0 to the low word and 1 to the high one.
  if (bitCount_[0] < lowBits) bitCount_[1]++;
  bitCount_[1] += length >> 29;
  feedBlocks<64>(buffer_, used, bytes, length, [this](const uint8_t* block) { transform(state_, block); });
}

void Md5Context::final(uint8_t out[16]) {
  uint8_t bits[8];
  // Saved before padding, because update counts the padding bytes too.
  storeLe32(bits, bitCount_[0]);
  storeLe32(bits + 4, bitCount_[1]);
  uint32_t used = (bitCount_[0] >> 3) & 63;
  // Fills up to byte 56 of a block, leaving 8 for the length: 3 buffered bytes take 53 of padding,
  // while 60 take 60 and spill into a further block.
  uint32_t padLength = used < 56 ? 56 - used : 120 - used;
  update(kPadding, padLength);
  update(bits, 8);
  for (int k = 0; k < 4; k++) storeLe32(out + 4 * k, state_[k]);
}

void Md5Context::transform(uint32_t state[4], const uint8_t block[64]) {
  uint32_t x[16];
  for (int k = 0; k < 16; k++) x[k] = loadLe32(block + 4 * k);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  MD5_STEP(MD5_F, a, b, c, d, x[0], 7, 0);
  MD5_STEP(MD5_F, d, a, b, c, x[1], 12, 1);
  MD5_STEP(MD5_F, c, d, a, b, x[2], 17, 2);
  MD5_STEP(MD5_F, b, c, d, a, x[3], 22, 3);
  MD5_STEP(MD5_F, a, b, c, d, x[4], 7, 4);
  MD5_STEP(MD5_F, d, a, b, c, x[5], 12, 5);
  MD5_STEP(MD5_F, c, d, a, b, x[6], 17, 6);
  MD5_STEP(MD5_F, b, c, d, a, x[7], 22, 7);
  MD5_STEP(MD5_F, a, b, c, d, x[8], 7, 8);
  MD5_STEP(MD5_F, d, a, b, c, x[9], 12, 9);
  MD5_STEP(MD5_F, c, d, a, b, x[10], 17, 10);
  MD5_STEP(MD5_F, b, c, d, a, x[11], 22, 11);
  MD5_STEP(MD5_F, a, b, c, d, x[12], 7, 12);
  MD5_STEP(MD5_F, d, a, b, c, x[13], 12, 13);
  MD5_STEP(MD5_F, c, d, a, b, x[14], 17, 14);
  MD5_STEP(MD5_F, b, c, d, a, x[15], 22, 15);

  // This round reads the words in steps of 5 from word 1, the third in steps of 3 from 5 and the
  // fourth in steps of 7 from 0, modulo 16.
  MD5_STEP(MD5_G, a, b, c, d, x[1], 5, 16);
  MD5_STEP(MD5_G, d, a, b, c, x[6], 9, 17);
  MD5_STEP(MD5_G, c, d, a, b, x[11], 14, 18);
  MD5_STEP(MD5_G, b, c, d, a, x[0], 20, 19);
  MD5_STEP(MD5_G, a, b, c, d, x[5], 5, 20);
  MD5_STEP(MD5_G, d, a, b, c, x[10], 9, 21);
  MD5_STEP(MD5_G, c, d, a, b, x[15], 14, 22);
  MD5_STEP(MD5_G, b, c, d, a, x[4], 20, 23);
  MD5_STEP(MD5_G, a, b, c, d, x[9], 5, 24);
  MD5_STEP(MD5_G, d, a, b, c, x[14], 9, 25);
  MD5_STEP(MD5_G, c, d, a, b, x[3], 14, 26);
  MD5_STEP(MD5_G, b, c, d, a, x[8], 20, 27);
  MD5_STEP(MD5_G, a, b, c, d, x[13], 5, 28);
  MD5_STEP(MD5_G, d, a, b, c, x[2], 9, 29);
  MD5_STEP(MD5_G, c, d, a, b, x[7], 14, 30);
  MD5_STEP(MD5_G, b, c, d, a, x[12], 20, 31);

  MD5_STEP(MD5_H, a, b, c, d, x[5], 4, 32);
  MD5_STEP(MD5_H, d, a, b, c, x[8], 11, 33);
  MD5_STEP(MD5_H, c, d, a, b, x[11], 16, 34);
  MD5_STEP(MD5_H, b, c, d, a, x[14], 23, 35);
  MD5_STEP(MD5_H, a, b, c, d, x[1], 4, 36);
  MD5_STEP(MD5_H, d, a, b, c, x[4], 11, 37);
  MD5_STEP(MD5_H, c, d, a, b, x[7], 16, 38);
  MD5_STEP(MD5_H, b, c, d, a, x[10], 23, 39);
  MD5_STEP(MD5_H, a, b, c, d, x[13], 4, 40);
  MD5_STEP(MD5_H, d, a, b, c, x[0], 11, 41);
  MD5_STEP(MD5_H, c, d, a, b, x[3], 16, 42);
  MD5_STEP(MD5_H, b, c, d, a, x[6], 23, 43);
  MD5_STEP(MD5_H, a, b, c, d, x[9], 4, 44);
  MD5_STEP(MD5_H, d, a, b, c, x[12], 11, 45);
  MD5_STEP(MD5_H, c, d, a, b, x[15], 16, 46);
  MD5_STEP(MD5_H, b, c, d, a, x[2], 23, 47);

  MD5_STEP(MD5_I, a, b, c, d, x[0], 6, 48);
  MD5_STEP(MD5_I, d, a, b, c, x[7], 10, 49);
  MD5_STEP(MD5_I, c, d, a, b, x[14], 15, 50);
  MD5_STEP(MD5_I, b, c, d, a, x[5], 21, 51);
  MD5_STEP(MD5_I, a, b, c, d, x[12], 6, 52);
  MD5_STEP(MD5_I, d, a, b, c, x[3], 10, 53);
  MD5_STEP(MD5_I, c, d, a, b, x[10], 15, 54);
  MD5_STEP(MD5_I, b, c, d, a, x[1], 21, 55);
  MD5_STEP(MD5_I, a, b, c, d, x[8], 6, 56);
  MD5_STEP(MD5_I, d, a, b, c, x[15], 10, 57);
  MD5_STEP(MD5_I, c, d, a, b, x[6], 15, 58);
  MD5_STEP(MD5_I, b, c, d, a, x[13], 21, 59);
  MD5_STEP(MD5_I, a, b, c, d, x[4], 6, 60);
  MD5_STEP(MD5_I, d, a, b, c, x[11], 10, 61);
  MD5_STEP(MD5_I, c, d, a, b, x[2], 15, 62);
  MD5_STEP(MD5_I, b, c, d, a, x[9], 21, 63);

  // After 64 steps the rotated names are back in place, so a to d line up with state[0] to
  // state[3].
  const uint32_t result[4] = {a, b, c, d};
  for (int k = 0; k < 4; k++) state[k] += result[k];
}

// out may be the input itself, as in the 50-fold key hashing, because final writes it only after
// update has consumed the bytes.
void md5Digest(const uint8_t* bytes, uint32_t length, uint8_t out[16]) {
  Md5Context ctx;
  ctx.init();
  ctx.update(bytes, length);
  ctx.final(out);
}

}  // namespace vex
