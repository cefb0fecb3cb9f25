// MD5 message digest (RFC 1321). Used for the file and object keys of the
// standard security handler, the document ID and embedded-file checksums.
#pragma once

#include <cstdint>

namespace vex {

// A digest in progress. Contexts live on the stack and own no memory; the
// destructor wipes the state because it often holds key material.
class Md5Context {
 public:
  Md5Context() = default;
  Md5Context(const Md5Context&) = delete;
  Md5Context& operator=(const Md5Context&) = delete;
  ~Md5Context();

  // Standard initial state, length 0.
  virtual void init();
  // Appends length bytes; a length of 0 does nothing.
  virtual void update(const uint8_t* bytes, uint32_t length);
  // Pads, appends the bit length and writes the 16-byte digest. The context
  // must be initialised again before it is reused.
  virtual void final(uint8_t out[16]);

  // The RFC 1321 compression of one 64-byte block into state.
  static void transform(uint32_t state[4], const uint8_t block[64]);

 private:
  uint32_t state_[4] = {};
  uint32_t bitCount_[2] = {};  // message length in bits, low word first
  uint8_t buffer_[64] = {};
};

// One-shot digest of a byte range.
void md5Digest(const uint8_t* bytes, uint32_t length, uint8_t out[16]);

}  // namespace vex
