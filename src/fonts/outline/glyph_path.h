// Glyph outlines to path nodes: contours of on-curve, quadratic and cubic
// points (26.6 units at 256 pixels per em, 16384 units per em) placed by a
// scale and an offset, the scale being the device size of one em.
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/path.h"

namespace vex {

struct GlyphOutline;

struct GlyphPathBuilder {
  Fixed26 scaleX = 0;
  Fixed26 scaleY = 0;
  Fixed26 offsetX = 0;
  Fixed26 offsetY = 0;
  // Every contour's close is stored as a close node, whatever the path held
  // before: the walk is being recorded to be replayed into another path
  // (placeGlyphSteps), whose own appenders then decide.
  bool recordCloses = false;
  PathData path{};
};

// Appends every contour of the outline; nothing for null or no contours.
void outlineToPath(const GlyphOutline* outline, GlyphPathBuilder* builder);
// The same for a glyph of an embedded Type 1 program: a glyph whose
// horizontal bearing Y (26.6) lies between -36 and -32 em has its points
// lifted by 0x83000 first.
void outlineToPathType1(const GlyphOutline* outline, const int32_t* bearings, GlyphPathBuilder* builder);

}  // namespace vex
