// The form side of signing: whether a field or its subtree holds a
// signature, the AcroForm's SigFlags, and the signature dictionary with its
// reserved Contents written into an existing signature field or into a new
// field named vxsigNN.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/mem.h"
#include "base/pdf_dates.h"
#include "base/pdf_value.h"
#include "base/utf.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "forms/acro_form.h"
#include "forms/signature_record.h"

namespace vex {

namespace {

// Bytes for the date text. formatLocalPdfDate is given no size, so this must hold the longest text
// it writes, with its terminator.
constexpr int32_t kDateRoom = 64;

// A text from the caller (UTF-8) as a PDF text string: ASCII as it is,
// anything else UTF-16BE after a byte-order mark.
bool setTextEntry(PdfDict* dict, const char* key, const char* text) {
  // A null text is written as an empty string, so the entry is present either way.
  if (text == nullptr) text = "";
  const size_t n = std::strlen(text);
  bool ascii = true;
  for (size_t i = 0; i < n && ascii; ++i) ascii = static_cast<uint8_t>(text[i]) < 0x80;
  // Text that is not ASCII and too long to convert is stored empty. The limit keeps the converted
  // size within int32_t: two bytes for each unit plus the two of the byte-order mark.
  if (ascii || n > INT32_MAX / 2 - 2) return dictSetString(dict, key, text, static_cast<int32_t>(ascii ? n : 0));
  GrowArray<uint16_t> units;
  // Well-formed UTF-8 never gives more UTF-16 units than it has bytes (two bytes make one unit,
  // four make two), so n units and a terminator are enough.
  if (!units.reserve(static_cast<int64_t>(n) + 2)) return false;
  utf8ToUtf16(text, units.data(), static_cast<int32_t>(n) + 1);
  ByteString pdf;
  utf16ToPdfString(&pdf, units.data(), true);
  const bool ok = pdf.bytes != nullptr && dictSetString(dict, key, pdf.bytes, pdf.length);
  clearByteString(&pdf);
  return ok;
}

// Makes the signature dictionary, stores it under a new object number and
// fills the info's date and signature reference; a copy stays in *out.
bool writeSignatureDict(PdfDocument* doc, SignatureFieldInfo* info, int32_t contentsSize, const char* name,
                        const char* reason, const char* location, const char* contact, PdfValue* out) {
  if (doc == nullptr || info == nullptr) return false;
  PdfDict* d = setDictValue(out->get());
  if (d == nullptr) return false;
  // Owned here until info takes it over at the end. No step between returns early, so the one
  // failure branch below is enough to free it.
  char* date = static_cast<char*>(memCalloc(kDateRoom, 1));
  if (date == nullptr) return false;
  formatLocalPdfDate(date, std::time(nullptr));
  PdfValue range;
  PdfArray* a = setArrayValue(range.get());
  bool ok = a != nullptr;
  // Four zeros hold the place of two start and length pairs, the layout SignatureRecord::load
  // reads back.
  for (int i = 0; i < 4 && ok; ++i) ok = arrayAppendInt(a, 0);
  ok = ok && dictSetName(d, "Type", "Sig") && dictSetName(d, "Filter", "Adobe.PPKLite") &&
       dictSetName(d, "SubFilter", "adbe.pkcs7.detached") && dictSet(d, "ByteRange", range.get());
  if (ok) dictReserveContents(d, contentsSize);
  ok = ok && dictSetString(d, "M", date, static_cast<int32_t>(std::strlen(date))) && setTextEntry(d, "Name", name) &&
       setTextEntry(d, "Location", location) && setTextEntry(d, "Reason", reason) &&
       setTextEntry(d, "ContactInfo", contact);
  // A new object number is taken only for a complete dictionary. Any failure above leaves num at
  // 0, so the test below covers both a failed build and a failed number.
  const int32_t num = ok ? doc->takeNewObjectNumber() : 0;
  if (num <= 0 || !storeObjectCopy(doc, num, 0, out->get())) {
    memFree(date);
    return false;
  }
  // info changes only after the object is stored, so a failed call leaves it as it was. The old
  // date is freed here, so dateText must be null or come from the same allocator.
  memFree(info->dateText);
  info->dateText = date;
  info->dateLength = static_cast<int32_t>(std::strlen(date));
  info->signatureReference = {num, 0};
  return true;
}

}  // namespace

// Searches depth first and stops at the first signed field, so a parent counts as signed when any
// descendant is.
bool FormField::hasSignedSignature() const {
  if (isSigned()) return true;
  for (const auto& kid : kids) {
    if (kid->hasSignedSignature()) return true;
  }
  return false;
}

// Signs a field that already exists. Its reference must lead to a dictionary, which is checked
// before anything is written; the signature object is then stored first because V needs its
// number.
bool FormField::buildSignatureValue(SignatureFieldInfo* info, int32_t contentsSize, const char* name,
                                    const char* reason, const char* location, const char* contact) {
  if (kind != FIELD_KIND_SIGNATURE || document == nullptr || info == nullptr) return false;
  PdfValue dict;
  document->getIndirectObject(dict.get(), reference.objNum, reference.gen);
  if (dict->kind != KIND_DICT) return false;
  PdfValue sig;
  if (!writeSignatureDict(document, info, contentsSize, name, reason, location, contact, &sig)) return false;
  if (!dictSetRef(dict->dict, "V", info->signatureReference.objNum, 0)) return false;
  info->fieldReference = reference;
  (void)storeFieldDict(document, reference.objNum, reference.gen, dict->dict);
  // The stored field points to the signature by reference, while the field in memory takes the
  // dictionary itself, since reloadSignature works only on a value of kind dictionary.
  sig.moveTo(&value);
  return true;
}

// Replaces the field's record with one read from the current value. When the value is no
// dictionary the result is 0, but an empty record stays in place; 0 with a null record means the
// allocation failed.
int32_t FormField::reloadSignature() {
  if (signature != nullptr) {
    signature->release();
    delete signature;
    signature = nullptr;
  }
  signature = new (std::nothrow) SignatureRecord();
  if (signature == nullptr) return 0;
  signature->init();
  if (value.kind != KIND_DICT) return 0;
  return signature->load(document, value.dict);
}

// Any nonzero argument writes 3 and zero writes 0. The whole entry is replaced, so bits it held
// before are not kept.
bool AcroForm::setSigFlags(int32_t isSigned) {
  PdfValue dict;
  if (!loadDict(dict.get())) return false;
  if (!dictSetInt(dict->dict, "SigFlags", isSigned != 0 ? 3 : 0)) return false;
  return storeDict(dict->dict);
}

// Only ever clears the flags: one signed field anywhere in the tree leaves them untouched, and
// nothing here sets them.
void AcroForm::refreshSigFlags() {
  for (const auto& f : topFields) {
    if (f != nullptr && f->hasSignedSignature()) return;
  }
  (void)setSigFlags(0);
}

bool AcroForm::buildSignatureField(SignatureFieldInfo* info, int32_t contentsSize, const char* name,
                                   const char* reason, const char* location, const char* contact) {
  if (document == nullptr || info == nullptr) return false;
  // The first vxsigNN that no top-level field bears.
  char fieldName[24];
  // Each field can block one name at most, so the search ends after no more tries than there are
  // top-level fields, plus one. With vxsig01 and vxsig03 present the result is vxsig02; past 99
  // the number simply grows to three digits.
  for (int32_t n = 1;; ++n) {
    std::snprintf(fieldName, sizeof fieldName, "vxsig%02d", n);
    uint16_t wanted[24];
    utf8ToUtf16(fieldName, wanted, 23);
    bool taken = false;
    for (const auto& f : topFields) {
      if (f == nullptr || f->partialName.length == 0) continue;
      uint16_t own[62];
      f->ownName(own, 62);
      if (utf16Compare(own, wanted) == 0) {
        taken = true;
        break;
      }
    }
    if (!taken) break;
  }
  PdfValue sig;
  if (!writeSignatureDict(document, info, contentsSize, name, reason, location, contact, &sig)) return false;
  PdfValue field;
  // The new field holds just FT, T and V, so it has no parent and no widget entries of its own.
  PdfDict* d = setDictValue(field.get());
  if (d == nullptr || !dictSetName(d, "FT", "Sig") ||
      !dictSetString(d, "T", fieldName, static_cast<int32_t>(std::strlen(fieldName))) ||
      !dictSetRef(d, "V", info->signatureReference.objNum, 0))
    return false;
  // addField is given only an object number, so the dictionary has to be stored under it first.
  const int32_t num = document->takeNewObjectNumber();
  if (num <= 0 || !storeObjectCopy(document, num, 0, field.get())) return false;
  info->fieldReference = {num, 0};
  return addField(num, 0) != nullptr;
}

}  // namespace vex
