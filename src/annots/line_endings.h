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

// The single-precision angle arithmetic of the endings, shared with the
// Line's leader lines: the direction from one point toward another
// (atan2 of the differences scaled to single precision; 0 for equal
// points), a cosine or sine as a Fixed26 truncated toward zero, and the
// point p + length at angle phi (length the first operand of the products).
constexpr float LINE_ANGLE_HALF_PI = 1.5707964f;
constexpr float LINE_ANGLE_PI = 3.1415927f;
float directionAngle(const FixedPoint& from, const FixedPoint& to);
Fixed26 cosFixed(float phi);
Fixed26 sinFixed(float phi);
FixedPoint pointAtAngle(const FixedPoint& p, Fixed26 length, float phi);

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
