#include "base/pdf_text.h"

#include <cstring>

#include "base/byte_string.h"
#include "base/mem.h"
#include "base/utf.h"

namespace vex {

namespace {

// PDFDocEncoding from 0x80 to 0xA0; the undefined 0x9F is a space.
constexpr uint16_t kHighTable[33] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x0020, 0x20AC,
};

// One byte by the PDFDocEncoding rule: control bytes other than CR and LF,
// and the undefined codes 0x7F, 0x9F and 0xAD, become a space.
uint16_t docByte(uint8_t b) {
  if (b < 0x20) return b == 0x0D || b == 0x0A ? b : 0x20;
  if (b == 0x7F || b == 0xAD) return 0x20;
  if (b >= 0x80 && b <= 0xA0) return kHighTable[b - 0x80];
  return b;
}

}  // namespace

int32_t pdfTextToUtf16(const ByteString* str, uint16_t* out, int32_t capacity) {
  if (out == nullptr) return 0;
  if (str == nullptr || str->bytes == nullptr || str->length <= 0 || capacity < 2) {
    out[0] = 0;
    return 0;
  }
  const uint8_t* b = str->bytes;
  const int32_t n = str->length;
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    // The bytes after the mark up to the string's end or its first zero byte.
    const int32_t rest = n - 3;
    char* text = static_cast<char*>(memAlloc(static_cast<size_t>(rest) + 1));
    if (text == nullptr) {
      out[0] = 0;
      return 0;
    }
    std::memcpy(text, b + 3, static_cast<size_t>(rest));
    text[rest] = 0;
    const int32_t units = utf8ToUtf16(text, out, capacity - 1);
    memFree(text);
    return units;
  }
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    const int32_t end = n & ~1;
    int32_t k = 0;
    for (int32_t i = 2; i < end && k < capacity - 1; i += 2) {
      out[k++] = static_cast<uint16_t>((b[i] << 8) | b[i + 1]);
    }
    out[k] = 0;
    return k;
  }
  const int32_t count = n < capacity - 1 ? n : capacity - 1;
  for (int32_t i = 0; i < count; ++i) out[i] = docByte(b[i]);
  out[count] = 0;
  return count;
}

int32_t pdfTextToUtf8(const ByteString* str, char* dst, int32_t limit) {
  if (dst == nullptr) return 0;
  if (str == nullptr || str->bytes == nullptr || limit <= 0 || str->length <= 0) {
    dst[0] = 0;
    return 0;
  }
  const uint8_t* b = str->bytes;
  const int32_t n = str->length;
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    const int32_t count = n - 3 < limit ? n - 3 : limit;
    std::memcpy(dst, b + 3, static_cast<size_t>(count));
    dst[count] = 0;
    return count;
  }
  const int64_t units = static_cast<int64_t>(n) + 1;
  uint16_t* wide = static_cast<uint16_t*>(memAlloc(static_cast<size_t>(units + 4) * sizeof(uint16_t)));
  if (wide == nullptr) {
    dst[0] = 0;
    return 0;
  }
  pdfTextToUtf16(str, wide, static_cast<int32_t>(units));
  const int32_t written = utf16ToUtf8(wide, dst, limit);
  memFree(wide);
  return written;
}

void pdfTextToUtf8ViaUtf16(const ByteString* str, char* dst, int32_t limit) {
  if (dst == nullptr) return;
  dst[0] = 0;
  if (str == nullptr || str->bytes == nullptr || str->length <= 0) return;
  // length + 4 units hold every form's text (one unit per byte at most) and
  // the terminator.
  const int64_t units = static_cast<int64_t>(str->length) + 4;
  uint16_t* wide = static_cast<uint16_t*>(memAlloc(static_cast<size_t>(units + 12) * sizeof(uint16_t)));
  if (wide == nullptr) return;
  pdfTextToUtf16(str, wide, static_cast<int32_t>(units < INT32_MAX ? units : INT32_MAX));
  convertUtf16ToUtf8(wide, dst, limit);
  memFree(wide);
}

void pdfDocBytesToUtf16(const char* bytes, uint16_t* out, int32_t limit) {
  if (out == nullptr) return;
  int32_t k = 0;
  if (bytes != nullptr) {
    for (; k < limit && bytes[k] != 0; ++k) out[k] = docByte(static_cast<uint8_t>(bytes[k]));
  }
  out[k] = 0;
}

void pdfTextToXmlUtf8(const ByteString* text, char* out, int32_t capacity) {
  if (out == nullptr || capacity < 1) return;
  out[0] = 0;
  if (text == nullptr || text->length <= 0 || capacity < 2) return;
  const int64_t units = static_cast<int64_t>(text->length) + 1;
  uint16_t* wide = static_cast<uint16_t*>(memAlloc(static_cast<size_t>(units) * sizeof(uint16_t)));
  if (wide == nullptr) return;
  pdfTextToUtf16(text, wide, static_cast<int32_t>(units));
  // The escape writer may finish a replacement of up to 8 bytes past its
  // limit, so it works in a scratch block and the result is cut to fit.
  const int32_t limit = capacity - 1;
  char* scratch = static_cast<char*>(memAlloc(static_cast<size_t>(limit) + 8 + 1));
  if (scratch != nullptr) {
    int32_t n = xmlEscapeUtf16(wide, scratch, limit > 8 ? limit - 8 : 0);
    if (n > limit) n = limit;
    std::memcpy(out, scratch, static_cast<size_t>(n));
    out[n] = 0;
    memFree(scratch);
  }
  memFree(wide);
}

}  // namespace vex
