// Streams read from a document's own file, made ready to be written again:
// the raw bytes (Length by reference or missing measured up to
// "endstream"), decrypted when the document is encrypted, held in memory
// behind a copy of the stream record.
#pragma once

#include <cstdint>

#include "base/io_stream.h"
#include "base/pdf_object.h"

namespace vex {

class PdfDocument;

struct PlainStream {
  PdfObject value;  // the stream copy, source = memory
  MemoryStream memory;
  uint8_t* data = nullptr;

  PlainStream() = default;
  PlainStream(const PlainStream&) = delete;
  PlainStream& operator=(const PlainStream&) = delete;
  ~PlainStream();
};

// What to write for a stream value of doc: the value itself (returned) when
// its data can be copied as it is, or a copy in holder whose data are the
// plain bytes. Null when the bytes cannot be had (memory).
PdfObject* plainStreamFor(PdfDocument* doc, PdfObject* value, PlainStream* holder);

}  // namespace vex
