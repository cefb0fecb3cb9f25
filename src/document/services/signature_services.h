// What the document needs of signatures: releasing a signature record and
// checking the detached PKCS#7 signature of one. The signature code installs
// its SignatureServices (see services.h); until then verification answers
// "not available" (SIGNATURE_NOT_AVAILABLE), never "valid".
#pragma once

#include <cstdint>

namespace vex {

class PdfDocument;
class SignatureRecord;  // defined by the signature code

// Results of verifySignature besides 0 (valid) and -1000 (invalid).
constexpr int32_t SIGNATURE_INVALID = -1000;
constexpr int32_t SIGNATURE_NOT_AVAILABLE = -2;

class SignatureServices {
 public:
  virtual ~SignatureServices() = default;
  // Frees the record's strings, ByteRange and certificates and deletes it;
  // null is ignored.
  virtual void deleteRecord(SignatureRecord* record) { (void)record; }
  // 0 when the signature verifies against the bytes ByteRange names and
  // those leave out nothing of the revision but the signature's Contents,
  // SIGNATURE_INVALID when it does not match, another negative value when it
  // cannot be checked or covers only part of its revision.
  virtual int32_t verifySignature(SignatureRecord* record, PdfDocument* doc) {
    (void)record, (void)doc;
    return SIGNATURE_NOT_AVAILABLE;
  }
};

}  // namespace vex
