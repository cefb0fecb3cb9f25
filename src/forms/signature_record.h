// The parsed view of one signature dictionary (the V of a signature field):
// its raw texts, its ByteRange pairs and its Contents, with the PKCS#7
// signature parsed far enough to reach the signer's certificate. A form
// field owns one; release frees everything and leaves the record empty.
#pragma once

#include <cstdint>

#include "base/byte_string.h"
#include "base/grow_array.h"

namespace vex {

class PdfDocument;
struct CertBundle;
struct PdfDict;

// One ByteRange pair: file positions from byte 0 of the file, 64-bit, kept
// as the file gives them (negative values included) for the checks of the
// verification to judge.
struct ByteRangePair {
  int64_t start;
  int64_t length;
};

class SignatureRecord {
 public:
  SignatureRecord() = default;
  ~SignatureRecord() { release(); }
  SignatureRecord(const SignatureRecord&) = delete;
  SignatureRecord& operator=(const SignatureRecord&) = delete;

  // Every member empty.
  void init() { release(); }
  // Reads the texts, ByteRange and Contents of the dictionary and parses
  // Contents for its signer certificate; 1 always (a Contents that does not
  // parse leaves no certificate).
  int32_t load(PdfDocument* doc, const PdfDict* dict);
  // Frees the strings, the pairs and the certificate bundle.
  void release();

  // A Contents that holds signature bytes: not empty and not only the zero
  // bytes reserved for a signature still to be written.
  bool hasSignatureBytes() const;

  CertBundle* certificate = nullptr;  // owned
  ByteString contents;
  GrowArray<ByteRangePair> byteRange;
  ByteString name;
  ByteString location;
  ByteString reason;
  ByteString contactInfo;
  ByteString date;  // M
};

}  // namespace vex
