/*
 * Feeds decoded filter output to the ToUnicode parser one window at a time; the constructor fills
 * the first window and the parser base can ask for more through refill.
 */
#include "fonts/pdf/filter_input.h"

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "filters/stream_filter.h"
#include "fonts/cmap/to_unicode_map.h"

namespace vex {

FilterInput::FilterInput(StreamFilter* f) : filter(f) {
  length = refill(buffer, kRefillSize);
  if (length < 0) length = 0;
  buffer[length] = 0;
  consumed = length;
  // An empty first read marks the input as ended at once, so a parser sees no data.
  if (length == 0) ended = true;
}

int32_t FilterInput::refill(uint8_t* dest, int32_t n) {
  if (filter == nullptr || n <= 0) return 0;
  const int32_t got = filter->read(dest, n);
  return got > 0 ? got : 0;
}

bool parseToUnicodeStream(PdfDocument* doc, const PdfObject* value, ToUnicodeMap* map) {
  map->init();
  PdfValue stream;
  resolveInto(doc, stream.get(), value);
  if (stream->kind != KIND_STREAM || doc == nullptr) return false;
  StreamFilter* reader = doc->openStreamReader(stream->stream);
  if (reader == nullptr) return false;
  {
    // The inner scope ends input, which holds the bare reader pointer, before reader is deleted.
    FilterInput input(reader);
    parseToUnicode(map, &input);
  }
  delete reader;
  return true;
}

}  // namespace vex
