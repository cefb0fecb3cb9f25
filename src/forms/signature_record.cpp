#include "forms/signature_record.h"

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/value_readers.h"
#include "security/certificate.h"

namespace vex {

int32_t SignatureRecord::load(PdfDocument* doc, const PdfDict* dict) {
  release();
  if (dict == nullptr) return 1;
  loadByteString(doc, &contents, dictFind(dict, "Contents"));
  loadByteString(doc, &name, dictFind(dict, "Name"));
  loadByteString(doc, &location, dictFind(dict, "Location"));
  loadByteString(doc, &reason, dictFind(dict, "Reason"));
  loadByteString(doc, &contactInfo, dictFind(dict, "ContactInfo"));
  loadByteString(doc, &date, dictFind(dict, "M"));
  PdfValue ranges;
  resolveInto(doc, ranges.get(), dictFind(dict, "ByteRange"));
  if (ranges->kind == KIND_ARRAY && ranges->array->count >= 2) {
    const int32_t pairs = ranges->array->count / 2;
    if (byteRange.reserve(pairs)) {
      for (int32_t i = 0; i < pairs; ++i) {
        const ByteRangePair p = {readIntValue(doc, &ranges->array->items[2 * i]),
                                 readIntValue(doc, &ranges->array->items[2 * i + 1])};
        (void)byteRange.append(p);
      }
    }
  }
  if (contents.length > 0) {
    if (SizedBuffer* der = newSizedBuffer(contents.length)) {
      for (int32_t i = 0; i < contents.length; ++i) der->bytes()[i] = contents.bytes[i];
      certificate = parseSignature(der);
      freeSizedBuffer(der);
    }
  }
  return 1;
}

void SignatureRecord::release() {
  if (certificate != nullptr) {
    freeCertBundle(certificate);
    certificate = nullptr;
  }
  clearByteString(&contents);
  byteRange.clear();
  clearByteString(&name);
  clearByteString(&location);
  clearByteString(&reason);
  clearByteString(&contactInfo);
  clearByteString(&date);
}

bool SignatureRecord::hasSignatureBytes() const {
  // A reserved Contents is all zero bytes until the signature is written.
  for (int32_t i = 0; i < contents.length; ++i) {
    if (contents.bytes[i] != 0) return true;
  }
  return false;
}

}  // namespace vex
