#include "document/file/object_walk.h"

#include "filters/stream_drain.h"
#include "filters/stream_filter.h"

namespace vex {

uint8_t* decodeStreamData(PdfDocument* doc, const PdfStream* stream, int32_t maxLength, int32_t* length) {
  *length = 0;
  StreamFilter* reader = doc->openStreamReader(stream);
  if (!reader) return nullptr;
  uint8_t* data = drainFilter(reader, maxLength, length, DrainEnd::emptyRead);
  delete reader;
  return data;
}

}  // namespace vex
