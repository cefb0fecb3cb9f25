// Text handed back by the API layer to the exports: a UTF-8 holder (what
// Java strings are made from) and a UTF-16 holder (what PDF text strings and
// annotation contents are made from), each owning one memAlloc buffer that
// it frees itself. A holder starts empty (length 0, no buffer); assigning it
// again replaces the text.
#pragma once

#include <cstdint>

#include "base/mem_block.h"

namespace vex {

struct ByteString;

class Utf8Text {
 public:
  Utf8Text() = default;
  Utf8Text(const Utf8Text&) = delete;
  Utf8Text& operator=(const Utf8Text&) = delete;

  // A PDF text string decoded to UTF-8 (2 x length + 4 bytes of room); a
  // null string leaves the holder empty.
  void setFromPdfString(const ByteString* str);
  // A copy of NUL-terminated UTF-8 text; null leaves the holder empty.
  void setFromCString(const char* text);
  // A copy of n bytes (a NUL appended); null leaves the holder empty.
  void setFromBytes(const uint8_t* bytes, int32_t n);
  void clear();

  // The text, or null while the holder is empty.
  const char* get() const { return buffer_.get(); }
  int32_t length() const { return length_; }
  bool empty() const { return buffer_.get() == nullptr || length_ == 0; }

 private:
  int32_t length_ = 0;
  MemBlock<char> buffer_;
};

class Utf16Text {
 public:
  Utf16Text() = default;
  Utf16Text(const Utf16Text&) = delete;
  Utf16Text& operator=(const Utf16Text&) = delete;

  // A PDF text string decoded to UTF-16 (length + 1 units at most, the
  // terminator included); a null string leaves the holder empty.
  void setFromPdfString(const ByteString* str);
  // UTF-8 text decoded (byte count + 1 units at most); null leaves it empty.
  void setFromUtf8(const char* text);
  // count units copied and terminated; null leaves it empty.
  void setFromUnits(const uint16_t* units, int32_t count);
  void clear();

  // Zero-terminated units, or null while empty.
  const uint16_t* get() const { return buffer_.get(); }
  int32_t length() const { return length_; }
  bool empty() const { return buffer_.get() == nullptr || length_ == 0; }

 private:
  int32_t length_ = 0;
  MemBlock<uint16_t> buffer_;
};

}  // namespace vex
