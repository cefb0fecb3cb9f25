// A document opened from a file path: the file stream and the document handle
// together, opened the way the open export does it (read-only here), for the
// command-line tool, the benchmark and the tests. (Walking its objects:
// document/file/object_walk.h.)
#pragma once

#include <cstdint>

#include "api/doc_handle.h"
#include "base/io_stream.h"
#include "document/file/object_walk.h"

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

}  // namespace vex
