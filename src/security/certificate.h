// The certificate layer: every public-key operation of the engine goes
// through these functions over OpenSSL libcrypto. Signing identities come
// from PKCS#12 file images; signatures are detached PKCS#7 over bytes
// collected in a memory BIO; the public-key security handler opens its
// recipient envelopes and derives its file key here. Nothing else in the
// engine calls OpenSSL for these tasks.
//
// Failures are the empty result (null or 0); nothing is logged.
#pragma once

#include <cstdint>

// OpenSSL's memory BIO, opaque to the rest of the engine.
struct bio_st;

namespace vex {

typedef ::bio_st MemoryBio;

// Length-prefixed block for PKCS#12 images and DER signatures: the length
// word followed by the bytes, allocated as length + 8 bytes.
struct SizedBuffer {
  int32_t length;
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

// New buffer with room for length bytes (contents undefined), or null.
SizedBuffer* newSizedBuffer(int32_t length);
// Wipes the bytes (they may be key material) and frees; null is allowed.
void freeSizedBuffer(SizedBuffer* buffer);

// A signing identity (certificate, private key, further certificates) or a
// parsed signature with its signer certificate.
struct CertBundle;

// Parses a PKCS#12 image with its password; null for a wrong password or
// damaged data. Files protected with the older RC2 and 3DES algorithms work
// as well. The password is not kept.
CertBundle* loadPkcs12(const SizedBuffer* image, const char* password);
// Frees a bundle of either kind (wiping the private key); null is allowed.
void freeCertBundle(CertBundle* bundle);

MemoryBio* newMemoryBio();
// Appends count bytes; returns the count written (0 or less on failure).
int32_t memoryBioWrite(MemoryBio* bio, const void* bytes, int32_t count);
void memoryBioFree(MemoryBio* bio);

// Detached PKCS#7 signature (binary content, default signed attributes, the
// key's default digest) over the bytes in the BIO, as DER; null on failure.
// The BIO's bytes are consumed.
SizedBuffer* signDetached(const CertBundle* identity, MemoryBio* content);

// Checks a DER detached signature against the bytes in the BIO: 1 when the
// signature matches the bytes and the certificate it carries, 0 when it does
// not, -1 when it cannot be checked (no PKCS#7 at all, or signed data with
// a signer whose certificate it does not carry). No certificate chain is
// built or judged (purpose, anchor and dates are not looked at), so 1 means
// integrity only, never a trusted signer.
int32_t verifyDetached(const SizedBuffer* signature, MemoryBio* content);

// Parses a DER signature and finds its first signer's certificate; null when
// it cannot be decoded or has no signer certificate.
CertBundle* parseSignature(const SizedBuffer* signature);

// The certificate's issuer or subject as one line ("/CN=Test/O=Org") in the
// caller's buffer of size bytes; returns text, or null (text empty) when the
// name is absent.
const char* certIssuerText(const CertBundle* bundle, char* text, int32_t size);
const char* certSubjectText(const CertBundle* bundle, char* text, int32_t size);

// X.509 version field of the certificate: 0 for version 1, 2 for version 3;
// -1 without a certificate.
int64_t certVersion(const CertBundle* bundle);

// Opens a public-key security handler recipient envelope (DER PKCS#7
// enveloped data) with the identity's key and certificate and reads its
// first 24 bytes (20-byte seed, 4 permission bytes) into out. Returns the
// count read (24 when it worked), 0 when the identity is not a recipient or
// the envelope is damaged.
int32_t decryptPubSecSeed(const CertBundle* identity, uint8_t out[24], const uint8_t* envelope, int32_t length);

// A byte range passed to the key digests.
struct ByteSpan {
  const uint8_t* bytes;
  int32_t length;
};

// File-key digests of the public-key security handler: SHA-1 (20 bytes) or
// SHA-256 (32 bytes) over the seed, every recipient string in order, and
// FF FF FF FF when flag's low byte is not 0 (metadata not encrypted).
// False on failure (out then undefined).
bool pubSecKeySha1(uint8_t out[20], const uint8_t seed[20], const ByteSpan* recipients, int32_t count,
                   int32_t flag);
bool pubSecKeySha256(uint8_t out[32], const uint8_t seed[20], const ByteSpan* recipients, int32_t count,
                     int32_t flag);

}  // namespace vex
