// SHA-256, SHA-384 and SHA-512 (FIPS 180-4), used by the revision 5 and 6
// password algorithms of the standard security handler.
#pragma once

#include <cstdint>

namespace vex {

// A SHA-256 digest in progress. Owns no memory; the destructor wipes it.
class Sha256Context {
 public:
  Sha256Context() = default;
  Sha256Context(const Sha256Context&) = delete;
  Sha256Context& operator=(const Sha256Context&) = delete;
  ~Sha256Context();

  void init();
  void update(const uint8_t* bytes, uint32_t length);
  // Writes the 32-byte digest (state words most significant byte first).
  void final(uint8_t out[32]);

  static void transform(Sha256Context* ctx, const uint8_t block[64]);

 private:
  uint32_t state_[8] = {};
  uint32_t byteCount_[2] = {};  // message length in bytes, low word first
  uint8_t buffer_[64] = {};
};

// A SHA-512 digest in progress; init() chooses the variant (SHA-512 here,
// SHA-384 in Sha384Context). Owns no memory; the destructor wipes it.
class Sha512Context {
 public:
  Sha512Context() = default;
  Sha512Context(const Sha512Context&) = delete;
  Sha512Context& operator=(const Sha512Context&) = delete;
  ~Sha512Context();

  virtual void init() { initSha512(); }
  void initSha512();
  void initSha384();
  void update(const uint8_t* bytes, uint32_t length);
  // Always writes all eight state words (64 bytes); a SHA-384 digest is the
  // first 48 of them, but the buffer must hold 64.
  void final(uint8_t out[64]);

  static void transform(Sha512Context* ctx, const uint8_t block[128]);

 private:
  uint64_t state_[8] = {};
  uint32_t byteCount_[2] = {};  // message length in bytes, low word first
  uint8_t buffer_[128] = {};
};

class Sha384Context : public Sha512Context {
 public:
  void init() override { initSha384(); }
};

// One-shot digests of a byte range.
void sha256Digest(const uint8_t* bytes, uint32_t length, uint8_t out[32]);
void sha384Digest(const uint8_t* bytes, uint32_t length, uint8_t out[48]);
void sha512Digest(const uint8_t* bytes, uint32_t length, uint8_t out[64]);

}  // namespace vex
