// The drawing of a Line annotation computed from its entries: the line with
// its two endings, the leader lines, the shift that leader lines give the
// whole drawing, and the place of the caption.
#pragma once

#include <cstdint>

#include "annots/line_endings.h"
#include "base/geometry.h"
#include "base/path.h"
#include "base/status.h"

namespace vex {

// Caption modes: none, on the line (Cap true, CP other than Top), on top.
enum : int32_t {
  LINE_CAPTION_NONE = 0,
  LINE_CAPTION_INLINE = 1,
  LINE_CAPTION_TOP = 2,
};

struct LineShape {
  FixedPoint start = {0, 0};
  FixedPoint end = {0, 0};
  LineEndingStyle startStyle = LINE_END_NONE;
  LineEndingStyle endStyle = LINE_END_NONE;
  Fixed26 width = FIXED26_ONE;
  Fixed26 leaderLength = 0;     // LL
  Fixed26 leaderExtension = 0;  // LLE
  Fixed26 leaderOffset = 0;     // LLO
};

// Appends to the (empty) paths: to outline the line from start to end (not
// shortened by the endings), both endings and the leader lines; to interior
// the closed endings' insides. With leader lines the whole drawing moves by
// |LL| + LLO to the side LL names. Status::noMemory when a path could not
// grow: nothing usable is left then.
Status buildLinePaths(const LineShape& shape, PathData& outline, PathData& interior);

// Halfway between the outline's first two nodes (the drawn line), each sum
// halved toward zero.
FixedPoint lineMidpoint(const PathData& outline);

// The caption's box for a text of width textWidth and (negative) height
// textHeight around mid: centred on the line in the inline mode when the
// text takes at most 3/4 of the drawing's width, else standing on the line.
FixedRect captionBox(const FixedPoint& mid, Fixed26 textWidth, Fixed26 textHeight, const FixedRect& drawn,
                     int32_t mode);

// The baseline of the caption's text in its box: the box's top less the
// font's ascent (thousandths of the size, as a Fixed26) at size 8.
Fixed26 captionBaseline(const FixedRect& box, Fixed26 ascent);

}  // namespace vex
