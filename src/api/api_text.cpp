#include "api/api_text.h"

#include <cstring>

#include "base/byte_string.h"
#include "base/pdf_text.h"
#include "base/utf.h"

namespace vex {

void Utf8Text::clear() {
  buffer_.reset();
  length_ = 0;
}

void Utf8Text::setFromPdfString(const ByteString* str) {
  clear();
  if (str == nullptr) return;
  // A PDFDocEncoding byte can become three UTF-8 bytes (the quotes, dashes
  // and bullet above 0x7F), a UTF-16 pair of bytes at most three: room for
  // three bytes per input byte, so no text is cut.
  const int64_t limit = 3 * static_cast<int64_t>(str->length) + 2;
  if (str->length < 0 || limit + 2 > INT32_MAX || !buffer_.allocate(static_cast<size_t>(limit) + 2)) return;
  length_ = pdfTextToUtf8(str, buffer_.get(), static_cast<int32_t>(limit));
}

void Utf8Text::setFromCString(const char* text) {
  clear();
  if (text == nullptr) return;
  setFromBytes(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(strnlen(text, INT32_MAX - 8)));
}

void Utf8Text::setFromBytes(const uint8_t* bytes, int32_t n) {
  clear();
  if (bytes == nullptr || n < 0 || n > INT32_MAX - 8 || !buffer_.allocate(static_cast<size_t>(n) + 4)) return;
  std::memcpy(buffer_.get(), bytes, static_cast<size_t>(n));
  buffer_[static_cast<size_t>(n)] = 0;
  length_ = n;
}

void Utf16Text::clear() {
  buffer_.reset();
  length_ = 0;
}

void Utf16Text::setFromPdfString(const ByteString* str) {
  clear();
  if (str == nullptr || str->length < 0 || str->length > INT32_MAX / 2 - 8) return;
  // One unit per byte at most, and the terminator.
  const int32_t capacity = str->length + 1;
  if (!buffer_.allocate(static_cast<size_t>(capacity) + 3)) return;
  buffer_[0] = 0;
  length_ = pdfTextToUtf16(str, buffer_.get(), capacity);
}

void Utf16Text::setFromUtf8(const char* text) {
  clear();
  if (text == nullptr) return;
  const size_t n = strnlen(text, INT32_MAX / 2 - 8);
  if (!buffer_.allocate(n + 4)) return;
  length_ = utf8ToUtf16(text, buffer_.get(), static_cast<int32_t>(n) + 1);
}

void Utf16Text::setFromUnits(const uint16_t* units, int32_t count) {
  clear();
  if (units == nullptr || count < 0 || count > INT32_MAX / 2 - 8 || !buffer_.allocate(static_cast<size_t>(count) + 1))
    return;
  std::memcpy(buffer_.get(), units, static_cast<size_t>(count) * 2);
  buffer_[static_cast<size_t>(count)] = 0;
  length_ = count;
}

}  // namespace vex
