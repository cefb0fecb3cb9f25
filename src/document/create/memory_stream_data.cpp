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
  if (!doc->newStreams.append(NewStreamData{objNum, gen, stream, data})) {
    delete stream;
    memFree(data);
    return nullptr;
  }
  return stream;
}

}  // namespace vex
