/*
 * Cuts the wanted length to what the source holds, reads that into a fresh block and puts the
 * source's position back.
 */
#include "base/stream_data.h"

#include "base/io_stream.h"
#include "base/mem.h"
#include "base/pdf_object.h"

namespace vex {

Status readRawStreamData(const PdfStream* stream, uint8_t** data, int64_t* length) {
  *data = nullptr;
  *length = 0;
  if (!stream || !stream->source) return Status::failed;
  IoStream* src = stream->source;
  int64_t want = stream->dataLength;
  if (want <= 0) return Status::ok;
  int64_t avail = src->getSize() - stream->dataOffset;
  // With 100 bytes wanted at offset 950 of a 1000-byte source, want becomes 50.
  if (avail < want) want = avail > 0 ? avail : 0;
  if (want > kMaxRawStreamBytes) return Status::limit;
  uint8_t* block = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(want) + 1));
  if (!block) return Status::noMemory;
  int64_t back = src->tell();
  int64_t got = 0;
  if (want > 0 && src->seek(0, stream->dataOffset)) got = src->read(block, want);
  src->seek(0, back);
  if (got < 0) got = 0;
  if (got > want) got = want;
  // A failed seek or read also ends here, as ok with null data and length 0.
  if (got == 0) {
    memFree(block);
    return Status::ok;
  }
  block[got] = 0;
  *data = block;
  *length = got;
  return Status::ok;
}

}  // namespace vex
