/*
 * Ties a document handle to the stream it reads from. The path overload opens the member stream
 * and passes it to the stream overload, which replaces the previous handle.
 */
#include "api/document_file.h"

#include <cstring>

namespace vex {

DocumentFile::~DocumentFile() { delete handle; }

int DocumentFile::open(const char* path, SecurityHandler* handler, const EngineContext* engine, int openFlag) {
  if (!path || file.open(path, 1) != 0) return OPEN_CODE_NO_FILE;
  return open(&file, handler, engine, openFlag);
}

int DocumentFile::open(IoStream* stream, SecurityHandler* handler, const EngineContext* engine, int openFlag) {
  delete handle;
  handle = new DocHandle();
  int code = openDocumentCode(handle, stream, handler, engine, openFlag);
  // Copied before the failure branch below deletes the handle, since both texts live in its core.
  memcpy(version, handle->core.version, sizeof(version));
  memcpy(securityFilter, handle->core.securityFilter, sizeof(securityFilter));
  if (code != OPEN_CODE_OK) {
    delete handle;
    handle = nullptr;
  }
  return code;
}

}  // namespace vex
