#include "document/create/memory_stream_data.h"

#include <new>

#include "base/io_stream.h"
#include "base/mem.h"
#include "document/file/pdf_document.h"

namespace vex {

MemoryStream* newMemoryStreamForObject(PdfDocument* doc, int32_t objNum, int32_t gen, uint8_t* data,
                                       int64_t length) {
  if (doc == nullptr || length < 0) {
    memFree(data);
    return nullptr;
  }
  MemoryStream* stream = new (std::nothrow) MemoryStream(data, length);
  if (stream == nullptr) {
    memFree(data);
    return nullptr;
  }
  if (doc->newStreamCount == doc->newStreamCapacity) {
    const int64_t cap = static_cast<int64_t>(doc->newStreamCapacity) + 8;
    void* grown = cap < INT32_MAX / 2 ? memRealloc(doc->newStreams, static_cast<size_t>(cap) * sizeof(NewStreamData))
                                      : nullptr;
    if (grown == nullptr) {
      delete stream;
      memFree(data);
      return nullptr;
    }
    doc->newStreams = static_cast<NewStreamData*>(grown);
    doc->newStreamCapacity = static_cast<int32_t>(cap);
  }
  doc->newStreams[doc->newStreamCount++] = NewStreamData{objNum, gen, stream, data};
  return stream;
}

}  // namespace vex
