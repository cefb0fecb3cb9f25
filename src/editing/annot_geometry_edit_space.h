// Between page coordinates (the page as displayed: rotation applied, origin
// at its lower-left corner, y up) and the user space annotations are stored
// in, through the page matrix. Upright annotations (NoRotate) keep their
// width and height and pivot on their upper-left corner, so only that
// corner is mapped.
#pragma once

#include "base/geometry.h"

namespace vex {

class PdfPage;

// The page matrix inverted: page coordinates to user space.
Matrix pageToUserMatrix(const PdfPage* page);

// The bounding box of the rectangle's corners mapped into user space.
FixedRect pageRectToUser(const PdfPage* page, const FixedRect& rect);
// The bounding box of the user-space rectangle's corners in page
// coordinates.
FixedRect userRectToPage(const PdfPage* page, const FixedRect& rect);

// An upright rectangle: the corner (x0, y1) mapped through m, the width and
// height kept: (x, y - h, x + w, y).
FixedRect mapUpright(const Matrix& m, const FixedRect& rect);

// The stored rectangle of a stamp, note, popup or attachment: upright at
// the mapped upper-left corner on a rotated page, else mapped as a whole.
FixedRect uprightRectToUser(const PdfPage* page, const FixedRect& rect);

}  // namespace vex
