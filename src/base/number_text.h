// Number-to-text and text-to-number routines for 8-bit, NUL-terminated text.
#pragma once

#include <cstdint>

namespace vex {

// Every byte equal to `from` becomes `to`, up to the NUL. Null text: nothing.
void replaceChar(char* text, char from, char to);

// Decimal digits of value, NUL-terminated; dest holds at least 11 bytes.
// Returns the number of digits written.
int uintToDecimal(char* dest, uint32_t value);

// Decimal text with a leading '-' for negative values; dest holds at least 12
// bytes. The most negative value prints as -2147483648. Returns the length.
int intToDecimal(char* dest, int32_t value);

// Text of a real for PDF syntax; dest holds at least 64 bytes. Six decimals
// below 0.01 in magnitude, five below 0.1, four below 1, three below 10, two
// otherwise; the decimal separator is always '.', whatever the process
// locale; NaN and the infinities are written as 0. Returns the length
// written (the NUL not counted).
int formatReal(char* dest, float value);

// Text of a real held as a Fixed26 (2^-26 units) for PDF syntax; dest holds
// at least 64 bytes. A whole value is written as an integer (2147483647 stays
// 2147483647 for readers that need an integer there); other values below
// 2^24 as formatReal writes their float, larger ones with two decimals from
// their exact value. Returns the length written.
int formatFixedReal(char* dest, int64_t fixed26);

// Value of the leading run of hexadecimal digits; each digit shifts the 32-bit
// result left by 4 (higher digits fall off). Null text gives 0.
uint32_t parseHex(const char* text);

// Optional '+' or '-', then decimal digits accumulated in wrapping 32-bit
// arithmetic; the sign applies at the end; no digits (or null) gives 0.
int32_t parseDecimal(const char* text);

// Byte-by-byte comparison with a-z folded to A-Z. Returns the difference of the
// folded bytes, taken as signed 8-bit values, at the first difference or at the
// end of either text; 0 when equal.
int compareNoCase(const char* a, const char* b);

}  // namespace vex
