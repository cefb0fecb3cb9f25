// The standard font that stands in for a font with no program of its own and
// no registered face: its family (serif, sans, fixed pitch) and its bold and
// italic style, read from the BaseFont and the descriptor.
#pragma once

#include <cstdint>

#include "base/fixed26.h"

namespace vex {

// The standard font (0-13) that draws a missing font of this BaseFont,
// descriptor Flags and ItalicAngle: a name of the standard-font table (also
// behind a subset prefix), else the family and style the name and the flags
// tell. -1 when they tell no family (a symbolic font of an unknown name) or
// the name is that of a symbol or dingbat font.
int32_t substituteStdIndex(const char* baseFont, int32_t descFlags, Fixed26 italicAngle);

}  // namespace vex
