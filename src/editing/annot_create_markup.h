// Text markup annotations (Highlight, Underline, StrikeOut, Squiggly) over
// quadrilaterals of marked text, one annotation for all of them. The
// geometry is worked out in user space from each quadrilateral's bounding
// box, so the marks stay aligned with the text on rotated pages. The
// caller holds the document mutex.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class PdfPage;

// Markup types: 1 Underline, 2 StrikeOut, 3 Highlight (plain boxes),
// 4 Squiggly; any other type is a Highlight drawn as bars with bulged
// ends.
enum : int32_t {
  MARKUP_UNDERLINE = 1,
  MARKUP_STRIKEOUT = 2,
  MARKUP_HIGHLIGHT = 3,
  MARKUP_SQUIGGLY = 4,
};

// The Subtype a markup type makes.
const char* markupSubtype(int32_t type);

// points: count points in page coordinates, read four at a time as
// quadrilaterals in QuadPoints order (upper-left, upper-right, lower-left,
// lower-right); a last incomplete group is ignored. QuadPoints (mapped),
// C, CA when the alpha is 251 or less, F 4, and an appearance except for
// Squiggly: Underline and StrikeOut stroke a line 1.5 wide per
// quadrilateral (an alpha state gs1 below 252), Highlight fills with the
// Multiply blend mode (gs1). Refused, nothing stored, for fewer than 4
// points, so many that the content text would pass 2 GiB, a page that is
// not open, or when something could not be made.
bool addAnnotMarkup(PdfPage* page, const FixedPoint* points, int64_t count, uint32_t color, int32_t type);

}  // namespace vex
