// Reading an inline image after its BI: the dictionary values up to ID, then
// the data up to the EI that really ends it. Shared by the compiler, which
// keeps the image, and by removeContentOperators, which only passes over it.
#pragma once

#include <cstdint>

#include "base/parse_buffer.h"
#include "base/pdf_object.h"

namespace vex {

enum class InlineImageRead {
  ok,             // dictionary and data read
  dropped,        // read through, but the image is unusable (bad dictionary)
  ended,          // the input ended before the image did; the image is dropped
  noMemoryFirst,  // the first data buffer could not be allocated
  noMemoryGrow,   // the data buffer could not grow
};

struct InlineImage {
  PdfDict dict;              // keys as written
  uint8_t* data = nullptr;   // memAlloc block, handed on by the caller
  int32_t length = 0;
  ~InlineImage();
};

// With `abbreviatedSizes` the counted length may also come from /W /H /BPC
// /CS in abbreviated form; otherwise only /L or /Length count.
// The input is positioned just after the BI keyword and its white space.
InlineImageRead readInlineImage(ParseBuffer* in, bool abbreviatedSizes, InlineImage* out);

// Skips white space (NUL included) and comments; false when the input is
// exhausted. The content tokenizers' one rule for what separates tokens.
bool skipContentSpace(ParseBuffer* in);

// Whether the 'E' at the current position ends the image data. prev is the
// data byte before it, or -1 when there is none.
bool isInlineImageEnd(ParseBuffer* in, int prev);

// The counted length (bytes taken without looking for EI) of an inline
// dictionary, 0 when there is none. Computed in 64 bits and clamped to
// kMaxInlineCounted.
int64_t inlineCountedLength(const PdfDict* dict, bool abbreviatedSizes);
constexpr int64_t kMaxInlineCounted = INT32_MAX - 65536;

}  // namespace vex
