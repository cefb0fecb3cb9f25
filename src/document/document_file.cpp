/*
 * Opens a document from a path or a caller's stream by running the shared open sequence on a fresh
 * handle, and decodes a stream's data into one buffer.
 */
#include "document/document_file.h"

#include <cstring>

#include "base/mem.h"
#include "filters/stream_drain.h"
#include "filters/stream_filter.h"

namespace vex {

DocumentFile::~DocumentFile() { delete handle; }

int DocumentFile::open(const char* path, SecurityHandler* handler, const EngineContext* engine, int openFlag) {
  if (!path || file.open(path, 1) != 0) return OPEN_CODE_NO_FILE;
  return open(&file, handler, engine, openFlag);
}

int DocumentFile::open(IoStream* stream, SecurityHandler* handler, const EngineContext* engine, int openFlag) {
  // A repeated open drops the previous document first.
  delete handle;
  handle = new DocHandle();
  int code = openDocumentCode(handle, stream, handler, engine, openFlag);
  // Copied before the failure branch deletes the handle, so that a caller can still read them
  // after a refused open.
  memcpy(version, handle->core.version, sizeof(version));
  memcpy(securityFilter, handle->core.securityFilter, sizeof(securityFilter));
  if (code != OPEN_CODE_OK) {
    delete handle;
    handle = nullptr;
  }
  return code;
}

uint8_t* decodeStreamData(PdfDocument* doc, const PdfStream* stream, int32_t maxLength, int32_t* length) {
  *length = 0;
  StreamFilter* reader = doc->openStreamReader(stream);
  if (!reader) return nullptr;
  uint8_t* data = drainFilter(reader, maxLength, length, DrainEnd::emptyRead);
  delete reader;
  return data;
}

}  // namespace vex
