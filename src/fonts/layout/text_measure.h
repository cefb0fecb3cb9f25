// Measuring text in a font: the width of the widest line and the height of
// all lines (or, in a vertical font, the columns) of a text at given sizes
// and spacings. Used by the application's text size query and by the
// appearance writers of stamps, text fields and annotations.
#pragma once

#include <cstdint>

#include "base/fixed26.h"

namespace vex {

struct ResourceEntry;

struct TextBoxSize {
  Fixed26 width = 0;
  Fixed26 height = 0;  // negative: downward from the first baseline
};

// (widest line, -(lines x ySize)) for a horizontal font; (-(columns x
// xSize), tallest column) for a vertical one. Each unit adds its width x
// size plus the character spacing, a space also the word spacing; a run of
// CR/LF is one break and a break at the end adds no line. Zero for a missing
// entry, font or text and for an empty text.
TextBoxSize measureTextBox(const ResourceEntry* font, const uint16_t* text, Fixed26 xSize, Fixed26 ySize,
                           Fixed26 charSpacing, Fixed26 wordSpacing);
// The same with float arguments (each taken as a Fixed26, truncated).
TextBoxSize measureText(const ResourceEntry* font, const uint16_t* text, float xSize, float ySize,
                        float charSpacing, float wordSpacing);

// UTF-16 helpers of the layout: surrogate halves.
inline bool isHighSurrogate(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLowSurrogate(uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace vex
