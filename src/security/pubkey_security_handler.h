// The public-key security handler (Filters "Adobe.PubSec", "Adobe.PPKLite",
// "Entrust.PPKEF"; SubFilters adbe.pkcs7.s3, s4 and s5): the Encrypt
// dictionary lists one enveloped message per recipient group; the holder of
// a recipient's private key opens it and finds the seed of the file key and
// its permissions.
#pragma once

#include <cstdint>

#include "security/file_key_handler.h"

namespace vex {

class IoStream;
struct CertBundle;

class PubKeySecurityHandler : public FileKeyHandler {
 public:
  // Reads the whole certificate stream (a PKCS#12 image) and loads it with
  // the password; a stream or password that does not load leaves no
  // certificate, and open then refuses.
  PubKeySecurityHandler(IoStream* certificate, const char* password);
  ~PubKeySecurityHandler() override;

  // Frees the certificate and wipes the file key.
  void reset() override;
  int32_t outputLength(int32_t length) override { return length; }
  // Tries every recipient message with the certificate; the first that
  // opens gives the permissions and, hashed with every recipient string,
  // the file key.
  Status open(const ByteString* firstId, const PdfDict* encrypt) override;

  CertBundle* certificate = nullptr;
};

// The file key of a public-key document from an opened recipient message's
// 20-byte seed: SHA-1 (sha256 false) or SHA-256 over the seed, every
// recipient string and, when metadata is not encrypted, FF FF FF FF; the
// first keyLength bytes (at most the digest size). False when a recipient is
// not a string or the digest failed.
bool derivePubSecKey(const uint8_t seed[20], const PdfArray* recipients, bool sha256, int32_t encryptMetadata,
                     int32_t keyLength, ByteString* fileKey);

}  // namespace vex
