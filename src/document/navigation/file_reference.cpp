// Filespecs: a plain string, a dictionary with platform names, a
// Unicode name and embedded files, or a stream.
#include "base/pdf_value.h"
#include "base/pdf_text.h"
#include "base/utf.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/file/value_readers.h"
#include "document/navigation/destination.h"

namespace vex {

namespace {

constexpr int32_t kUnicodeNameUnits = 511;

// Resolves key of dict into out; true when it is a string.
bool resolvedString(PdfDocument* doc, const PdfDict* dict, const char* key, PdfObject* out) {
  const PdfObject* v = dictFind(dict, key);
  if (v == nullptr) return false;
  resolveInto(doc, out, v);
  return out->kind == KIND_STRING;
}

// Clearing out first makes a missing key read as null even when out is reused, as for F and then
// UF in loadDict.
void resolveKey(PdfDocument* doc, const PdfDict* dict, const char* key, PdfObject* out) {
  clearValue(out);
  if (const PdfObject* v = dictFind(dict, key)) resolveInto(doc, out, v);
}

}  // namespace

void FileSpec::load(PdfDocument* doc, const PdfObject* value) {
  if (value == nullptr) return;
  PdfValue v;
  resolveInto(doc, v.get(), value);
  if (v->kind == KIND_STREAM) {
    // The stream moves into the record, which holds it until clear.
    v.moveTo(&embeddedFile);
    kind = FILESPEC_STREAM;
  } else if (v->kind == KIND_STRING) {
    clearByteString(&f);
    setByteString(&f, v->bytes, v->length);
    kind = FILESPEC_STRING;
  } else if (v->kind == KIND_DICT) {
    // The kind is set even when the dictionary turns out to hold no name, so it is no proof that
    // firstName will find one.
    kind = FILESPEC_DICT;
    loadDict(doc, v->dict, true);
  }
}

// Unlike load, this ignores a stream and does not read EF, so embeddedFile stays as it was.
void FileSpec::loadEntry(PdfDocument* doc, const PdfObject* value) {
  if (value == nullptr) return;
  PdfValue v;
  resolveInto(doc, v.get(), value);
  if (v->kind == KIND_STRING) {
    clearByteString(&f);
    setByteString(&f, v->bytes, v->length);
    kind = FILESPEC_STRING;
  } else if (v->kind == KIND_DICT) {
    kind = FILESPEC_DICT;
    loadDict(doc, v->dict, false);
  }
}

void FileSpec::loadDict(PdfDocument* doc, const PdfDict* dict, bool withFile) {
  PdfValue ef;
  if (withFile) resolveKey(doc, dict, "EF", ef.get());
  // Null when withFile is false or EF is no dictionary; the steps below then leave embeddedFile
  // alone.
  const PdfDict* efDict = ef->kind == KIND_DICT ? ef->dict : nullptr;

  clearByteString(&desc);
  if (const PdfObject* dv = dictFind(dict, "Desc")) loadByteString(doc, &desc, dv);

  // F, UF or both name the file (UF, the Unicode name, wins); a
  // dictionary that gives only UF still names its embedded file.
  PdfValue fv, uf;
  const bool hasF = resolvedString(doc, dict, "F", fv.get());
  const bool hasUF = resolvedString(doc, dict, "UF", uf.get());
  if (hasF || hasUF) {
    clearByteString(&f);
    if (hasF) setByteString(&f, fv->bytes, fv->length);
    if (hasUF) {
      uint16_t text[kUnicodeNameUnits + 1];
      // The view s only borrows the bytes of uf, so uf may be reset only after the conversion, and
      // s must not be cleared.
      const ByteString s = {uf->length, uf->bytes};
      pdfTextToUtf16(&s, text, kUnicodeNameUnits);
      clearByteString(&f);
      if (text[0] != 0) utf16ToPdfString(&f, text, true);
    }
    uf.reset();
    if (efDict != nullptr) {
      PdfValue file;
      resolveKey(doc, efDict, "F", file.get());
      // EF is searched by its own keys, F first, whichever of the two named the file.
      if (file->kind == KIND_NULL) resolveKey(doc, efDict, "UF", file.get());
      file.moveTo(&embeddedFile);
    }
  } else {
    // Platform names count only when neither F nor UF is a string. The order decides the file:
    // each name found replaces embeddedFile, so with Mac and Unix both present the Unix entry of
    // EF ends up there, though each name keeps its own field.
    static const char* const kPlatforms[3] = {"Mac", "DOS", "Unix"};
    ByteString* fields[3] = {&mac, &dos, &unixName};
    for (int i = 0; i < 3; ++i) {
      PdfValue name;
      if (resolvedString(doc, dict, kPlatforms[i], name.get())) {
        clearByteString(fields[i]);
        setByteString(fields[i], name->bytes, name->length);
        if (efDict != nullptr) {
          PdfValue file;
          resolveKey(doc, efDict, kPlatforms[i], file.get());
          file.moveTo(&embeddedFile);  // null when EF lacks the key
        }
      }
    }
  }
}

void FileSpec::clear() {
  clearByteString(&f);
  clearByteString(&dos);
  clearByteString(&mac);
  clearByteString(&unixName);
  clearByteString(&desc);
  clearValue(&embeddedFile);
}

// The result points into this record and must not be used after the record is cleared, reloaded or
// destroyed. A fresh record loaded from a stream has no names and gives null.
const ByteString* FileSpec::firstName() const {
  const ByteString* order[4] = {&f, &dos, &mac, &unixName};
  for (const ByteString* s : order) {
    if (s->length > 0 && s->bytes != nullptr) return s;
  }
  return nullptr;
}

}  // namespace vex
