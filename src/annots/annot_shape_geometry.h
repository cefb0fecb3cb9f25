// The drawing of Square and Circle annotations: a rectangle or an ellipse
// whose stroke lies just inside the shape box and whose fill lies just
// inside the stroke.
#pragma once

#include "base/geometry.h"
#include "base/path.h"
#include "base/status.h"

namespace vex {

// Appends to the (empty) paths the stroke of the shape, inset by half the
// width into shapeBox, and, when fill is set, the fill inset by the whole
// width. The ellipse starts at the middle of its left edge and runs through
// the bottom, right and top as four cubic arcs. Status::noMemory when a path
// could not grow.
Status buildShapePaths(bool ellipse, const FixedRect& shapeBox, Fixed26 width, bool fill, PathData& stroke,
                       PathData& fillPath);

}  // namespace vex
