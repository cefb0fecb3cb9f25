// Fuzz target over encrypted documents opened through the real standard
// security handler (RC4, AES-128, AES-256 of revisions 5 and 6): byte 0
// chooses the password given (one of those of the seed files, or a wrong
// one), the rest is the file. An opened document has its objects loaded
// (strings decrypted) and its streams decoded (stream decryption and crypt
// filters), bounded so that one run stays short.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/io_stream.h"
#include "base/mem.h"
#include "api/document_file.h"
#include "security/standard_security_handler.h"

using namespace vex;

namespace {

const char* const kPasswords[] = {"", "user", "owner", "p\xC3\xA4ssw\xC3\xB6rd", "S\xC2\xAASL\xC2\xADprep", "wrong"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* password = kPasswords[data[0] % (sizeof kPasswords / sizeof kPasswords[0])];
  StandardSecurityHandler handler(reinterpret_cast<const uint8_t*>(password),
                                  static_cast<int32_t>(std::strlen(password)));
  MemoryStream stream(const_cast<uint8_t*>(data + 1), static_cast<int64_t>(size - 1));
  DocumentFile file;
  if (file.open(&stream, &handler) != OPEN_CODE_OK) return 0;
  PdfDocument* doc = file.doc();
  int32_t loaded = 0;
  forEachListedObject(doc, [&](int32_t n) {
    if (++loaded > 2048) return;
    PdfObject v;
    doc->getIndirectObject(&v, n, 0);
    if (v.kind == KIND_STREAM && v.stream) {
      int32_t length = 0;
      memFree(decodeStreamData(doc, v.stream, 1 << 20, &length));
    }
    clearValue(&v);
  });
  return 0;
}
