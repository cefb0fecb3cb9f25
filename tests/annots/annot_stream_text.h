// The decoded data of a stream value as text, for the tests that read
// generated appearance streams back. Inline: a header of the test folder.
#pragma once

#include <string>

#include "base/mem.h"
#include "base/pdf_object.h"
#include "document/file/pdf_document.h"
#include "filters/stream_filter.h"

namespace vex {
namespace annottest {

// "" when the stream has no reader.
inline std::string streamText(PdfDocument* doc, const PdfObject* stream) {
  StreamFilter* reader = stream->kind == KIND_STREAM ? doc->openStreamReader(stream->stream) : nullptr;
  if (reader == nullptr) return "";
  int32_t length = 0;
  uint8_t* data = readStreamFully(reader, 0x1000000, &length);
  delete reader;
  std::string out = data != nullptr ? std::string(reinterpret_cast<char*>(data), static_cast<size_t>(length)) : "";
  memFree(data);
  return out;
}

}  // namespace annottest
}  // namespace vex
