// Glyph outlines written out by hand for tests: points, tags and contour
// ends held in vectors, seen as the GlyphOutline the path walk reads.
#pragma once

#include <cstdint>
#include <vector>

#include "fonts/face/font_face.h"

namespace vex {
namespace outlinetest {

constexpr uint8_t ON = 1, QUAD = 0, CUBIC = 2;

struct Outline {
  std::vector<int32_t> points;  // x, y pairs
  std::vector<uint8_t> tags;
  std::vector<int16_t> ends;
  GlyphOutline view() {
    GlyphOutline g;
    g.nContours = static_cast<int16_t>(ends.size());
    g.nPoints = static_cast<int16_t>(tags.size());
    g.points = points.data();
    g.tags = tags.data();
    g.contourEnds = ends.data();
    return g;
  }
};

}  // namespace outlinetest
}  // namespace vex
