// RC4 stream cipher, used by revisions 2 to 4 of the standard security
// handler and by the public-key handler's V2 crypt filter.
#pragma once

#include <cstdint>

namespace vex {

// Keystream state. Owns no memory; the destructor wipes it.
class Rc4State {
 public:
  Rc4State() = default;
  Rc4State(const Rc4State&) = delete;
  Rc4State& operator=(const Rc4State&) = delete;
  ~Rc4State();

  // Key schedule over length key bytes (key byte k mod length). A key of
  // length 0 (or less) has no schedule: the call returns false and leaves the
  // identity permutation, which the caller must not use as a cipher.
  bool setKey(const uint8_t* key, int32_t length);

  // XORs length bytes with the keystream; in and out may be the same buffer.
  // The state carries over between calls.
  void crypt(uint8_t* out, const uint8_t* in, int32_t length);

 private:
  int32_t i_ = 0;
  int32_t j_ = 0;
  uint8_t s_[256] = {};
};

// One-shot RC4 of length bytes under a fresh key schedule; false (and
// nothing written) for an empty key.
bool rc4Crypt(const uint8_t* key, int32_t keyLength, const uint8_t* in, uint8_t* out, int32_t length);

}  // namespace vex
