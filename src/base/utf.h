// UTF-16 text routines and the UTF-8 / UTF-16 / UTF-32 converters.
//
// UTF-16 text is a sequence of 16-bit units in machine order ending with a
// zero unit; UTF-8 text ends with a NUL byte; UTF-32 text with a zero word.
// Lengths and limits are signed 32-bit counts. The converters are lenient in
// the engine's way: UTF-8 continuation bytes are not pattern-checked, encoded
// surrogates pass through as units (so JNI's modified UTF-8 decodes), and a
// high surrogate takes the unit after it as its partner unchecked. None of
// them ever reads past the terminator of its source.
#pragma once

#include <cstdint>

namespace vex {

struct ByteString;

// Units before the zero unit; 0 for null.
int32_t utf16Length(const uint16_t* text);

// Both null: 0; only b null: 1; only a null: -1; otherwise a[i] - b[i] as
// unsigned 16-bit values at the first difference or at the end.
int utf16Compare(const uint16_t* a, const uint16_t* b);

// Decimal text of value, zero-terminated; dest holds at least 12 units.
// Returns the units written (the terminator not counted).
int32_t intToUtf16(uint16_t* dest, int32_t value);

// UTF-16 to UTF-8. dest holds limit + 1 bytes (a NUL always follows the
// output). A character whose bytes would not fit, or a high surrogate at the
// end of the text, becomes one space and ends the conversion. Returns the
// bytes written, the closing space counted, the NUL not. Null dest: 0.
int32_t utf16ToUtf8(const uint16_t* src, char* dest, int32_t limit);
int32_t convertUtf16ToUtf8(const uint16_t* src, char* dest, int32_t limit);

// UTF-8 to UTF-16. dest holds limit + 1 units (a zero unit always follows).
// A stray continuation byte or a byte F8-FF becomes one space and conversion
// goes on; a sequence cut short by the terminating NUL, or a four-byte
// sequence with only one unit of room left, becomes one space and ends it.
// Returns the units written. Null dest: 0.
int32_t utf8ToUtf16(const char* src, uint16_t* dest, int32_t limit);
int32_t convertUtf8ToUtf16(const char* src, uint16_t* dest, int32_t limit);

// UTF-16 to UTF-32: pairs combined, other units copied; a high surrogate at
// the end of the text is dropped. dest holds limit + 1 words. Returns the code
// points written.
int32_t utf16ToUtf32(const uint16_t* src, uint32_t* dest, int32_t limit);

// UTF-32 to UTF-16, the inverse of utf16ToUtf32: values from 0x10000 to
// 0x10FFFF become pairs, values above 0x10FFFF one space, others one unit. A
// pair with only one unit of room left becomes one space and ends the
// conversion. dest holds limit + 1 units. Returns the units written.
int32_t utf32ToUtf16(const uint32_t* src, uint16_t* dest, int32_t limit);

// UTF-8 with XML character escapes (LF, CR, quote, ampersand, apostrophe,
// less-than, greater-than; other control units become a space). Stops before
// a unit once limit bytes are written, but finishes a replacement once begun:
// dest must hold limit + 8 bytes. Returns the bytes written (NUL not counted).
int32_t xmlEscapeUtf16(const uint16_t* src, char* dest, int32_t limit);

// UTF-8 with form-submission URL escapes (space # % & + / = ?); everything
// else unescaped. dest must hold limit + 4 bytes. Returns the bytes written.
int32_t urlEscapeUtf16(const uint16_t* src, char* dest, int32_t limit);

// Big-endian bytes of the text as a PDF string, preceded by FE FF when
// textString is set. dest must not own bytes on entry; it is {0, null} when
// the block cannot be allocated or the text is too long for a 32-bit length.
void utf16ToPdfString(ByteString* dest, const uint16_t* src, bool textString);

}  // namespace vex
