// Line endings: the shapes drawn at the ends of an open line (Line and
// PolyLine annotations, FreeText callouts, lines made by page editing), their
// names as an LE entry gives them, and the geometry of one ending appended to
// the caller's outline and interior paths.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/path.h"
#include "base/status.h"

namespace vex {

// Style codes; also the numbers the Java side exchanges.
typedef int32_t LineEndingStyle;
enum : int32_t {
  LINE_END_NONE = 0,
  LINE_END_OPEN_ARROW = 1,
  LINE_END_CLOSED_ARROW = 2,
  LINE_END_SQUARE = 3,
  LINE_END_CIRCLE = 4,
  LINE_END_BUTT = 5,
  LINE_END_DIAMOND = 6,
  LINE_END_R_OPEN_ARROW = 7,
  LINE_END_R_CLOSED_ARROW = 8,
  LINE_END_SLASH = 9,
  LINE_END_STYLE_COUNT = 10,
};

// The names in code order ("None" ... "Slash").
extern const char* const lineEndingNames[LINE_END_STYLE_COUNT];

// The name to write for a code: its entry, "None" for a code outside 0-9.
const char* lineEndingName(LineEndingStyle style);

// The code of the name (exact, case-sensitive); 0 for null, "" and any name
// outside the table.
LineEndingStyle lineEndingFromName(const char* name);

// Appends the ending of `style` at `end`, turned by the direction from `end`
// toward `toward`, to the two paths (outline to stroke, interior to fill for
// the closed shapes), sized by `width`. Arrowheads, squares, circles and
// diamonds move `end` by the width toward the other point (see the style
// table); the other styles leave it. Nodes already in the paths stay.
//
// Status::noMemory when a path could not grow: that path then lost its nodes
// and holds no usable geometry, so the caller draws nothing from either path
// (nothing more is appended after the failure). A style outside 1-9 appends
// nothing.
Status buildLineEnding(PathData& outline, PathData& interior, FixedPoint& end, const FixedPoint& toward,
                       LineEndingStyle style, const Fixed26& width);

}  // namespace vex
