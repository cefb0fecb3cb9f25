// A document opened from a file path: the file stream and the document handle
// together, opened the way the open export does it (read-only here), for the
// command-line tool, the benchmark and the tests.
#pragma once

#include <cstdint>

#include "base/io_stream.h"
#include "document/doc_handle.h"

namespace vex {

class SecurityHandler;

class DocumentFile {
 public:
  DocumentFile() = default;
  ~DocumentFile();
  DocumentFile(const DocumentFile&) = delete;
  DocumentFile& operator=(const DocumentFile&) = delete;

  // Opens path for reading and runs the open sequence. Returns the open code
  // the application would see (OPEN_CODE_*); the handle stays only on 0.
  int open(const char* path, SecurityHandler* handler = nullptr, const EngineContext* engine = nullptr,
           int openFlag = 1);
  // The same over a stream the caller keeps alive.
  int open(IoStream* stream, SecurityHandler* handler = nullptr, const EngineContext* engine = nullptr,
           int openFlag = 1);

  DocHandle* handle = nullptr;
  PdfDocument* doc() { return handle ? &handle->core : nullptr; }

  // What a refused or failed open left behind: the header version and the
  // Encrypt filter name (empty: not encrypted).
  char version[4] = {0, 0, 0, 0};
  char securityFilter[32] = {0};

 private:
  FileStream file;
};

// Loads every pending cross-reference section, then calls visit for every
// object number whose entry is known (in use, compressed, changed, repaired,
// provisional). Returns the number of such objects.
template <typename Visit>
int64_t forEachListedObject(PdfDocument* doc, Visit visit) {
  doc->loadAllPending();
  int64_t n = 0;
  for (int64_t i = 1; i < doc->xrefCount; i++) {
    if (doc->xref[i].type == XREF_UNKNOWN) continue;
    n++;
    visit(static_cast<int32_t>(i));
  }
  return n;
}

// The decoded data of a stream (memAlloc, NUL after it) and its length, or
// null when no reader can be made. maxLength bounds the data kept.
uint8_t* decodeStreamData(PdfDocument* doc, const PdfStream* stream, int32_t maxLength, int32_t* length);

}  // namespace vex
