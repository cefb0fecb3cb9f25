// Checking a signature record against the file it came from: the ByteRange
// judged on its own (sound ranges, what they leave out), the detached
// PKCS#7 signature checked over the bytes they cover, and the signer
// certificate's names and version. A matching digest says the covered bytes
// are the ones signed by the key of the certificate the signature carries;
// no certificate chain is judged (no trust store, expired and self-signed
// certificates accepted), so callers must not call it a trusted signature.
// The callers hold the document mutex.
#pragma once

#include <cstdint>

#include "security/certificate.h"

namespace vex {

class IoStream;
class PdfDocument;
class SignatureRecord;

// Results of verifySignatureDigest besides 0 (the digest matches) and
// SIGNATURE_INVALID (-1000, it does not).
enum : int32_t {
  SIGNATURE_UNDECODABLE = -1,   // Contents is no PKCS#7 signature, or carries no signer certificate to check with
  SIGNATURE_BAD_RANGE = -3,     // ByteRange negative, overlapping, unordered or outside the file
  SIGNATURE_UNREADABLE = -4,    // the file could not be read or held
  SIGNATURE_NO_CONTENTS = -5,   // no Contents, or only the zero bytes of a reserve
  SIGNATURE_PARTIAL = -6,       // (verifySignature only) the digest matches, but the ranges leave out
                                // bytes of the revision other than the Contents string
};

// What a ByteRange covers, judged without the signature.
enum SignatureCoverageKind : int32_t {
  COVERAGE_BAD_RANGE = 0,     // negative, overlapping, unordered, outside the file, or no pairs
  COVERAGE_WHOLE_FILE = 1,    // from byte 0 to the end of the file
  COVERAGE_REVISION = 2,      // from byte 0 to the end of an earlier revision (later updates follow)
  COVERAGE_PARTIAL = 3,       // the last range stops inside a revision, or bytes before the first are left out
};

struct SignatureCoverage {
  SignatureCoverageKind kind = COVERAGE_BAD_RANGE;
  int64_t fileSize = 0;     // bytes of the file, from byte 0
  int64_t coveredEnd = 0;   // where the last range ends
  int32_t gaps = 0;         // holes between ranges (and before the first)
  int32_t foreignGaps = 0;  // of them, those that are not this signature's Contents string
};

// Judges the record's ByteRange against the file of doc (positions count
// from byte 0 of the file, whatever stands before "%PDF-").
SignatureCoverage checkSignatureCoverage(const SignatureRecord* record, PdfDocument* doc);

// 0 when the signature matches the bytes its ByteRange covers,
// SIGNATURE_INVALID when it does not, another negative code (above) when it
// cannot be checked. Contents is used as stored in the file, never decrypted.
int32_t verifySignatureDigest(const SignatureRecord* record, PdfDocument* doc);

// What an application is told: verifySignatureDigest's answer, except that a
// matching digest whose ByteRange leaves out bytes of its revision besides
// the Contents string (bytes anyone may have changed since) is
// SIGNATURE_PARTIAL, never 0.
int32_t verifySignature(const SignatureRecord* record, PdfDocument* doc);

// The signer certificate's issuer or subject as one line ("/CN=Test/O=Org")
// in text (size bytes, terminated); empty without a certificate. Returns the
// length written.
int32_t getSignIssuer(const SignatureRecord* record, char* text, int32_t size);
int32_t getSignSubject(const SignatureRecord* record, char* text, int32_t size);
// The certificate's version field (2 for X.509 v3); 0 without a certificate.
int64_t getSignVersion(const SignatureRecord* record);

// Reads [start, start + length) of the stream, positions from byte 0 of the
// file (the stream's base offset set aside), into the BIO in pieces; false
// when a read comes up short or the BIO refuses.
bool copyFileBytes(IoStream* stream, int64_t start, int64_t length, MemoryBio* bio);

}  // namespace vex
