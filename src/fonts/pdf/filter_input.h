// A parser window refilled from a decode filter, so that ToUnicode and CMap
// streams are parsed without holding the decoded stream whole; and the
// ToUnicode stream of a font parsed into a map.
#pragma once

#include <cstdint>

#include "base/parse_buffer.h"

namespace vex {

class PdfDocument;
class StreamFilter;
struct PdfObject;
struct ToUnicodeMap;

class FilterInput : public ParseBuffer {
 public:
  // The first window holds what the filter's first read delivers.
  explicit FilterInput(StreamFilter* filter);
  IoStream* innerStream() override { return nullptr; }
  int32_t refill(uint8_t* dest, int32_t n) override;

  StreamFilter* filter;
};

// Parses the ToUnicode stream value (a reference loaded) into a fresh map
// (its usecmap parent is not looked up). False, the map empty, when the
// value yields no stream reader.
bool parseToUnicodeStream(PdfDocument* doc, const PdfObject* value, ToUnicodeMap* map);

}  // namespace vex
