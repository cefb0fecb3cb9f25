/*
 * Reads a file into memory, stores it deflated as an embedded-file stream, then builds the
 * filespec dictionary that refers to it. The stream comes first because the filespec needs its
 * object number. A failure while making the filespec leaves the stream object already stored in
 * the document.
 */
#include "document/create/embedded_file.h"

#include <cstring>
#include <ctime>
#include <new>

#include "base/pdf_value.h"
#include "base/mem.h"
#include "base/pdf_dates.h"
#include "base/utf.h"
#include "document/create/deflate_buffer.h"
#include "document/create/file_bytes.h"
#include "document/file/pdf_document.h"
#include "security/md5.h"

namespace vex {

bool setEmbeddedFileData(PdfDocument* doc, ObjectRef ref, PdfStream* s, const uint8_t* bytes, int64_t length) {
  // The bound keeps length within both the 32-bit count given to md5Digest and the int32 Size
  // entry, so the casts below lose nothing.
  if (length < 0 || length > kMaxEmbeddedFileBytes) return false;
  uint8_t digest[16];
  md5Digest(bytes, static_cast<uint32_t>(length), digest);
  char date[32];
  formatLocalPdfDate(date, time(nullptr));
  PdfDict params;
  bool ok = dictSetInt(&params, "Size", static_cast<int32_t>(length)) &&
            dictSetString(&params, "CheckSum", digest, 16) &&
            dictSetString(&params, "CreationDate", date, static_cast<int32_t>(strlen(date))) &&
            dictSetString(&params, "ModDate", date, static_cast<int32_t>(strlen(date)));
  if (!ok) return false;
  int64_t packedLength = 0;
  uint8_t* packed = deflateBuffer(bytes, length, &packedLength);
  if (packed == nullptr) return false;
  // The packed block is still owned here, so this exit frees it; setStreamData then takes it over
  // even when it fails.
  if (!dictSetName(&s->dict, "Filter", "FlateDecode") || !dictSetDict(&s->dict, "Params", &params)) {
    memFree(packed);
    return false;
  }
  return setStreamData(doc, ref, s, packed, packedLength);
}

const char* fileBaseName(const char* path) {
  const char* base = path;
  // "a/b:c.txt" gives "c.txt", and a path ending in a separator gives an empty name. The result
  // points into path and lives no longer than it.
  for (const char* p = path; *p; p++) {
    if (*p == '/' || *p == ':' || *p == '\\') base = p + 1;
  }
  return base;
}

namespace {

// The name as a UTF-16BE text string with its mark.
bool setUnicodeName(PdfDict* d, const char* name) {
  size_t n = strlen(name);
  // UTF-8 never needs more UTF-16 units than it has bytes, so n + 1 units leave room for a
  // terminator. The limit keeps two bytes a unit plus the mark within int32.
  if (n > (INT32_MAX - 8) / 2) return false;
  uint16_t* wide = static_cast<uint16_t*>(memAlloc((n + 1) * sizeof(uint16_t)));
  if (wide == nullptr) return false;
  utf8ToUtf16(name, wide, static_cast<int32_t>(n));
  ByteString text;
  utf16ToPdfString(&text, wide, true);
  memFree(wide);
  bool ok = text.bytes != nullptr && dictSetString(d, "UF", text.bytes, text.length);
  clearByteString(&text);
  return ok;
}

}  // namespace

ObjectRef newFileSpecWithName(PdfDocument* doc, const char* path, ByteString* baseName) {
  // Cleared before the checks, so a failed call leaves no earlier name behind.
  if (baseName != nullptr) clearByteString(baseName);
  if (doc == nullptr || path == nullptr) return {0, 0};
  int64_t length = 0;
  uint8_t* bytes = readWholeFile(path, kMaxEmbeddedFileBytes, &length);
  if (bytes == nullptr) return {0, 0};

  ObjectRef file = takeNewObject(doc);
  PdfValue stream;
  PdfStream* s = nullptr;
  if (file.objNum != 0) {
    s = new (std::nothrow) PdfStream();
    if (s != nullptr) {
      stream->kind = KIND_STREAM;
      stream->stream = s;
    }
  }
  bool ok = s != nullptr && setEmbeddedFileData(doc, file, s, bytes, length) && storeNewObject(doc, file, stream.get());
  // The stream holds its own deflated data, so the file's bytes go on success and failure alike.
  memFree(bytes);
  stream.reset();
  if (!ok) return {0, 0};

  const char* name = fileBaseName(path);
  ObjectRef spec = takeNewObject(doc);
  PdfValue value;
  PdfDict* d = spec.objNum != 0 ? setDictValue(value.get()) : nullptr;
  PdfDict ef;
  ok = d != nullptr && dictSetName(d, "Type", "Filespec") &&
       dictSetString(d, "F", name, static_cast<int32_t>(strlen(name))) && setUnicodeName(d, name) &&
       dictSetRef(&ef, "F", file.objNum, file.gen) && dictSetDict(d, "EF", &ef) && storeNewObject(doc, spec, value.get());
  value.reset();
  if (!ok) return {0, 0};
  if (baseName != nullptr) setByteString(baseName, name, static_cast<int32_t>(strlen(name)));
  return spec;
}

ObjectRef newFileSpec(PdfDocument* doc, const char* path) { return newFileSpecWithName(doc, path, nullptr); }

}  // namespace vex
