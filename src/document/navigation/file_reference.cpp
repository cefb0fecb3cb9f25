// Filespecs: a plain string, a dictionary with platform names, a
// Unicode name and embedded files, or a stream.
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

void resolveKey(PdfDocument* doc, const PdfDict* dict, const char* key, PdfObject* out) {
  clearValue(out);
  if (const PdfObject* v = dictFind(dict, key)) resolveInto(doc, out, v);
}

}  // namespace

void FileSpec::load(PdfDocument* doc, const PdfObject* value) {
  if (value == nullptr) return;
  PdfObject v;
  resolveInto(doc, &v, value);
  if (v.kind == KIND_STREAM) {
    clearValue(&embeddedFile);
    embeddedFile = v;  // moved
    v = PdfObject();
    kind = FILESPEC_STREAM;
  } else if (v.kind == KIND_STRING) {
    clearByteString(&f);
    setByteString(&f, v.bytes, v.length);
    kind = FILESPEC_STRING;
  } else if (v.kind == KIND_DICT) {
    kind = FILESPEC_DICT;
    loadDict(doc, v.dict, true);
  }
  clearValue(&v);
}

void FileSpec::loadEntry(PdfDocument* doc, const PdfObject* value) {
  if (value == nullptr) return;
  PdfObject v;
  resolveInto(doc, &v, value);
  if (v.kind == KIND_STRING) {
    clearByteString(&f);
    setByteString(&f, v.bytes, v.length);
    kind = FILESPEC_STRING;
  } else if (v.kind == KIND_DICT) {
    kind = FILESPEC_DICT;
    loadDict(doc, v.dict, false);
  }
  clearValue(&v);
}

void FileSpec::loadDict(PdfDocument* doc, const PdfDict* dict, bool withFile) {
  PdfObject ef;
  if (withFile) resolveKey(doc, dict, "EF", &ef);
  const PdfDict* efDict = ef.kind == KIND_DICT ? ef.dict : nullptr;

  clearByteString(&desc);
  if (const PdfObject* dv = dictFind(dict, "Desc")) loadByteString(doc, &desc, dv);

  PdfObject fv;
  if (resolvedString(doc, dict, "F", &fv)) {
    clearByteString(&f);
    setByteString(&f, fv.bytes, fv.length);
    PdfObject uf;
    if (resolvedString(doc, dict, "UF", &uf)) {
      uint16_t text[kUnicodeNameUnits + 1];
      const ByteString s = {uf.length, uf.bytes};
      pdfTextToUtf16(&s, text, kUnicodeNameUnits);
      clearByteString(&f);
      if (text[0] != 0) utf16ToPdfString(&f, text, true);
    }
    clearValue(&uf);
    if (efDict != nullptr) {
      PdfObject file;
      resolveKey(doc, efDict, "F", &file);
      if (file.kind == KIND_NULL) resolveKey(doc, efDict, "UF", &file);
      clearValue(&embeddedFile);
      embeddedFile = file;  // moved
    }
  } else {
    static const char* const kPlatforms[3] = {"Mac", "DOS", "Unix"};
    ByteString* fields[3] = {&mac, &dos, &unixName};
    for (int i = 0; i < 3; ++i) {
      PdfObject name;
      if (resolvedString(doc, dict, kPlatforms[i], &name)) {
        clearByteString(fields[i]);
        setByteString(fields[i], name.bytes, name.length);
        if (efDict != nullptr) {
          PdfObject file;
          resolveKey(doc, efDict, kPlatforms[i], &file);
          clearValue(&embeddedFile);
          embeddedFile = file;  // moved; null when EF lacks the key
        }
      }
      clearValue(&name);
    }
  }
  clearValue(&fv);
  clearValue(&ef);
}

void FileSpec::clear() {
  clearByteString(&f);
  clearByteString(&dos);
  clearByteString(&mac);
  clearByteString(&unixName);
  clearByteString(&desc);
  clearValue(&embeddedFile);
}

const ByteString* FileSpec::firstName() const {
  const ByteString* order[4] = {&f, &dos, &mac, &unixName};
  for (const ByteString* s : order) {
    if (s->length > 0 && s->bytes != nullptr) return s;
  }
  return nullptr;
}

}  // namespace vex
