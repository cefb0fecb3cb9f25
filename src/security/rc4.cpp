/*
 * Implements RC4 as a key schedule, setKey, followed by crypt, which advances the same permutation
 * and indices; setKey must succeed before crypt is used.
 */
#include "security/rc4.h"

#include <openssl/crypto.h>

namespace vex {

Rc4State::~Rc4State() {
  OPENSSL_cleanse(s_, sizeof s_);
  i_ = j_ = 0;
}

bool Rc4State::setKey(const uint8_t* key, int32_t length) {
  for (int k = 0; k < 256; k++) s_[k] = uint8_t(k);
  i_ = j_ = 0;
  if (length <= 0 || key == nullptr) return false;
  uint32_t j = 0;
  int32_t keyIndex = 0;
  for (int k = 0; k < 256; k++) {
    uint8_t t = s_[k];
    j = (j + t + key[keyIndex]) & 0xFF;
    s_[k] = s_[j];
    s_[j] = t;
    // The index wraps by hand, so a 5-byte key is read as bytes 0 to 4 and then 0 again.
    if (++keyIndex == length) keyIndex = 0;
  }
  return true;
}

void Rc4State::crypt(uint8_t* out, const uint8_t* in, int32_t length) {
  uint32_t i = uint32_t(i_), j = uint32_t(j_);
  uint8_t* s = s_;
  for (int32_t n = 0; n < length; n++) {
    i = (i + 1) & 0xFF;
    uint8_t a = s[i];
    j = (j + a) & 0xFF;
    uint8_t b = s[j];
    s[i] = b;
    s[j] = a;
    // The swap leaves a + b unchanged, but the lookup must follow it because it reads the updated
    // permutation.
    out[n] = uint8_t(in[n] ^ s[(a + b) & 0xFF]);
  }
  i_ = int32_t(i);
  j_ = int32_t(j);
}

bool rc4Crypt(const uint8_t* key, int32_t keyLength, const uint8_t* in, uint8_t* out, int32_t length) {
  Rc4State state;
  if (!state.setKey(key, keyLength)) return false;
  state.crypt(out, in, length);
  return true;
}

}  // namespace vex
