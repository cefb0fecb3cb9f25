/*
 * Turns the entries of an Encrypt dictionary into crypt method codes through chained lookups: a
 * filter name picks a dictionary under CF, and that dictionary's CFM picks the code. Each step
 * accepts the null of the step before, so a gap in the chain ends as CRYPT_NONE. readCryptFilters
 * resolves the document's defaults; streamCryptMethod then takes one of them or repeats the lookup
 * for a stream that names its own filter.
 */
#include "security/crypt_filter.h"

#include <cstring>

namespace vex {

namespace {

bool isName(const PdfObject* v, const char* text) {
  return v && v->kind == KIND_NAME && v->name && std::strcmp(v->name, text) == 0;
}

const char* nameOrString(const PdfObject* v) {
  if (!v) return nullptr;
  if (v->kind == KIND_NAME) return v->name;
  if (v->kind == KIND_STRING) return v->bytes ? reinterpret_cast<const char*>(v->bytes) : "";
  return nullptr;
}

// The method the filter named by key selects; Identity (or no name) is 0.
int32_t namedMethod(const PdfDict* encrypt, const char* name) {
  return cryptFilterMethod(cryptFilterDict(encrypt, name));
}

// The Name of a Crypt filter's parameters (a dictionary, or the first item
// of a DecodeParms array); Identity when none is given.
const char* cryptParamsName(const PdfObject* parms, bool inArray) {
  // Only the first item counts, because streamCryptMethod accepts Crypt only as the first filter
  // of an array.
  if (parms && inArray && parms->kind == KIND_ARRAY) {
    parms = parms->array && parms->array->count > 0 ? &parms->array->items[0] : nullptr;
  }
  const char* name = parms && parms->kind == KIND_DICT ? encryptName(parms->dict, "Name") : nullptr;
  return name ? name : "Identity";
}

}  // namespace

// Relies on the numeric order of the CryptMethod codes: strings 1, streams 2 and files 0 give 2.
int32_t CryptMethods::strongest() const {
  int32_t m = strings > streams ? strings : streams;
  return files > m ? files : m;
}

bool encryptInt(const PdfDict* dict, const char* key, int32_t* out) {
  const PdfObject* v = dict ? dictFind(dict, key) : nullptr;
  if (!v) return false;
  if (v->kind == KIND_INT) {
    *out = v->intValue;
    return true;
  }
  // For example 2.5 becomes 3 and -2.5 becomes -2, since the shift rounds down after the half is
  // added.
  if (v->kind == KIND_REAL) {
    // Fixed26 with 26 fraction bits: add a half and drop the fraction. The
    // sum is formed unsigned so that the largest reals wrap instead of
    // overflowing.
    const uint64_t rounded = static_cast<uint64_t>(v->real) + (uint64_t(1) << 25);
    *out = static_cast<int32_t>(static_cast<int64_t>(rounded) >> 26);
    return true;
  }
  return false;
}

const char* encryptName(const PdfDict* dict, const char* key) {
  return dict ? nameOrString(dictFind(dict, key)) : nullptr;
}

const PdfDict* cryptFilterDict(const PdfDict* encrypt, const char* name) {
  // Identity is refused before CF is searched, so a CF entry of that name cannot replace it.
  if (!encrypt || !name || std::strcmp(name, "Identity") == 0) return nullptr;
  const PdfObject* cf = dictFind(encrypt, "CF");
  if (!cf || cf->kind != KIND_DICT || !cf->dict) return nullptr;
  const PdfObject* filter = dictFind(cf->dict, name);
  return filter && filter->kind == KIND_DICT ? filter->dict : nullptr;
}

int32_t cryptFilterMethod(const PdfDict* filter) {
  const PdfObject* cfm = filter ? dictFind(filter, "CFM") : nullptr;
  if (isName(cfm, "V2")) return CRYPT_RC4;
  if (isName(cfm, "AESV2")) return CRYPT_AES128;
  if (isName(cfm, "AESV3")) return CRYPT_AES256;
  return CRYPT_NONE;
}

CryptMethods readCryptFilters(const PdfDict* encrypt) {
  CryptMethods m;
  const char* stmF = encryptName(encrypt, "StmF");
  m.streams = namedMethod(encrypt, stmF);
  m.strings = namedMethod(encrypt, encryptName(encrypt, "StrF"));
  const char* eff = encryptName(encrypt, "EFF");
  // Only an absent EFF falls back to the streams method; one that names an unknown filter gives
  // CRYPT_NONE.
  m.files = eff ? namedMethod(encrypt, eff) : m.streams;
  return m;
}

int32_t streamCryptMethod(const CryptMethods& methods, const PdfDict* encrypt, const PdfDict* streamDict,
                          int32_t encryptMetadata) {
  if (!streamDict) return methods.streams;
  const PdfObject* filter = dictFind(streamDict, "Filter");
  const PdfObject* parms = dictFind(streamDict, "DecodeParms");
  // A stream's own Crypt filter is tested before its Type, so it also decides for embedded files
  // and metadata.
  if (isName(filter, "Crypt")) return namedMethod(encrypt, cryptParamsName(parms, false));
  if (filter && filter->kind == KIND_ARRAY && filter->array && filter->array->count > 0 &&
      isName(&filter->array->items[0], "Crypt")) {
    return namedMethod(encrypt, cryptParamsName(parms, true));
  }
  const PdfObject* type = dictFind(streamDict, "Type");
  if (isName(type, "EmbeddedFile")) return methods.files;
  if (encryptMetadata == 0 && isName(type, "Metadata")) return CRYPT_NONE;
  return methods.streams;
}

}  // namespace vex
