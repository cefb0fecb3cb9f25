// Decoding of PDF text strings: UTF-8 after EF BB BF, UTF-16BE after FE FF,
// PDFDocEncoding otherwise. Every output stays inside the caller's limit and
// ends with a terminator.
#pragma once

#include <cstdint>

namespace vex {

struct ByteString;

// Decodes str into at most capacity - 1 units followed by a zero unit and
// returns the units written. No output: 0, nothing written. No string, an
// empty string or a capacity below 2: the empty text.
int32_t pdfTextToUtf16(const ByteString* str, uint16_t* out, int32_t capacity);

// The same text as UTF-8: at most limit bytes and a NUL (dst holds limit + 1
// bytes). A UTF-8 string is copied unchanged after its mark; the other forms
// go through UTF-16. Returns the bytes written.
int32_t pdfTextToUtf8(const ByteString* str, char* dst, int32_t limit);

// Every form through UTF-16, then UTF-8: at most limit bytes and a NUL (dst
// holds limit + 1 bytes). Unlike pdfTextToUtf8, a UTF-8 string is decoded
// and encoded again, so its invalid bytes come out as spaces. No output:
// nothing; no string or an empty one: the empty text.
void pdfTextToUtf8ViaUtf16(const ByteString* str, char* dst, int32_t limit);

// PDFDocEncoding only, no marks recognised: at most limit units of the
// NUL-terminated bytes, then a zero unit (out holds limit + 1 units).
void pdfDocBytesToUtf16(const char* bytes, uint16_t* out, int32_t limit);

// A PDF text string as UTF-8 with XML escapes (LF, CR, quote, ampersand,
// apostrophe, less-than, greater-than) in at most capacity - 1 bytes and a
// zero byte; no character is cut in the middle.
void pdfTextToXmlUtf8(const ByteString* text, char* out, int32_t capacity);

}  // namespace vex
