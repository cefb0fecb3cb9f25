#include "document/create/memory_stream_data.h"

#include <memory>
#include <new>

#include "base/io_stream.h"
#include "base/mem.h"
#include "base/mem_block.h"
#include "document/file/pdf_document.h"

namespace vex {

MemoryStream* newMemoryStreamForObject(PdfDocument* doc, int32_t objNum, int32_t gen, uint8_t* data,
                                       int64_t length) {
  if (doc == nullptr || length < 0) {
    memFree(data);
    return nullptr;
  }
  MemBlock<uint8_t> block(data);
  std::unique_ptr<MemoryStream> stream(new (std::nothrow) MemoryStream(data, length));
  if (stream == nullptr) return nullptr;
  if (!doc->newStreams.append(NewStreamData{objNum, gen, stream.get(), data})) return nullptr;
  (void)block.release();  // the entry owns the data now
  return stream.release();
}

}  // namespace vex
