// A counted byte string: the payload of PDF strings outside a PdfObject
// (annotation texts, filespec names, PDF text strings built from
// UTF-16). The bytes, when present, are a memAlloc block with a NUL after
// them; {0, null} is the empty value.
#pragma once

#include <cstdint>

namespace vex {

struct ByteString {
  int32_t length = 0;
  uint8_t* bytes = nullptr;
};

// Frees the bytes and leaves {0, null}.
void clearByteString(ByteString* s);

// Replaces dest with a copy of n bytes of data (NUL appended). Null data or a
// negative n gives {0, null}; so does a failed allocation. Returns false only
// when the allocation failed.
bool setByteString(ByteString* dest, const void* data, int32_t n);

}  // namespace vex
