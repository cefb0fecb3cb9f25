/*
 * Reads a signature dictionary into a SignatureRecord and empties it again. load starts from an
 * empty record, reads the texts, turns ByteRange into pairs and has Contents parsed for the
 * certificate. release can be called repeatedly, which load, init and the destructor rely on.
 */
#include "forms/signature_record.h"

#include "base/pdf_value.h"
#include "base/fixed26.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/file/value_readers.h"
#include "security/certificate.h"

namespace vex {

namespace {

// A ByteRange item as a 64-bit integer: an integer as it is, a real rounded
// to the nearest integer, a reference loaded once; anything else 0.
int64_t rangeItem(PdfDocument* doc, const PdfObject* item) {
  // Declared outside the branch because item may point into it until the function returns.
  PdfValue loaded;
  if (item != nullptr && item->kind == KIND_REF && doc != nullptr) {
    doc->getIndirectObject(loaded.get(), item->objNum, item->gen);
    item = loaded.get();
  }
  if (item == nullptr) return 0;
  if (item->kind == KIND_INT) return item->intValue;
  if (item->kind == KIND_REAL) return fixedRound(item->real);
  return 0;
}

}  // namespace

// A null dictionary also returns 1 and leaves the record empty, so the result does not tell
// whether a signature was found.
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
    // An odd last item is dropped: five items give two pairs, from items 0 to 3. When the reserve
    // fails byteRange stays empty, which the coverage check reports as a bad range.
    const int32_t pairs = ranges->array->count / 2;
    if (byteRange.reserve(pairs)) {
      for (int32_t i = 0; i < pairs; ++i) {
        const ByteRangePair p = {rangeItem(doc, &ranges->array->items[2 * i]),
                                 rangeItem(doc, &ranges->array->items[2 * i + 1])};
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
  // The pointer is set to null after freeing so that a second release does not free the bundle
  // again.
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
