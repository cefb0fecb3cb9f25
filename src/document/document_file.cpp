#include "document/document_file.h"

#include <cstring>

#include "base/mem.h"
#include "filters/stream_filter.h"

DocumentFile::~DocumentFile() { delete handle; }

int DocumentFile::open(const char* path, SecurityHandler* handler, GlobalResources* registry, int openFlag) {
  if (!path || file.open(path, 1) != 0) return OPEN_CODE_NO_FILE;
  return open(&file, handler, registry, openFlag);
}

int DocumentFile::open(IoStream* stream, SecurityHandler* handler, GlobalResources* registry, int openFlag) {
  delete handle;
  handle = new DocHandle();
  int code = openDocumentCode(handle, stream, handler, registry, openFlag);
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
  // Drained in doubling steps, so a large image costs a linear number of copies.
  int64_t cap = reader->sizeHint > 0 ? reader->sizeHint : 4096;
  if (cap > maxLength) cap = maxLength;
  uint8_t* data = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(cap) + 1));
  int64_t n = 0;
  while (data) {
    if (n == cap) {
      if (cap >= maxLength) break;
      int64_t grown = cap * 2 < maxLength ? cap * 2 : maxLength;
      uint8_t* b = static_cast<uint8_t*>(memRealloc(data, static_cast<size_t>(grown) + 1));
      if (!b) {
        memFree(data);
        data = nullptr;
        break;
      }
      data = b;
      cap = grown;
    }
    int64_t want = cap - n;
    int32_t got = reader->read(data + n, static_cast<int32_t>(want > 0x1000000 ? 0x1000000 : want));
    if (got <= 0) break;
    n += got;
  }
  delete reader;
  if (!data) return nullptr;
  data[n] = 0;
  *length = static_cast<int32_t>(n);
  return data;
}
