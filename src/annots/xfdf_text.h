// The pieces of text the XFDF elements are made of: numbers, colours and
// PDF text strings as escaped UTF-8, appended to the element being built.
#pragma once

#include <cstdint>

#include "base/fixed26.h"

namespace vex {

class ContentText;
struct ByteString;

// A Fixed26 value as "%.4f" of its single-precision value ('.' whatever the
// locale).
void appendXfdfNumber(ContentText* out, Fixed26 value);
// "x,y" of two numbers.
void appendXfdfPair(ContentText* out, Fixed26 x, Fixed26 y);
// "#RRGGBB" of a colour word (alpha never written).
void appendXfdfColor(ContentText* out, uint32_t color);

// A PDF text string (UTF-16BE after FE FF, UTF-8 after EF BB BF, else
// PDFDocEncoding) as UTF-8 fit for an XML attribute or element: line feed
// and carriage return as character references, the five markup characters
// as entities, other control characters as spaces, and what XML cannot hold
// (unpaired surrogates, U+FFFE, U+FFFF) as U+FFFD. The whole text, however
// long; the buffer fails when memory runs out.
void appendXfdfText(ContentText* out, const ByteString* text);

// Whether the string holds at least one byte that is not 0.
bool hasXfdfText(const ByteString* text);

}  // namespace vex
