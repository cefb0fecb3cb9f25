// Exact per-pixel coverage of polygons in doubles, the oracle of the scan
// converter tests: every pixel row is cut into strips at vertices and edge
// crossings, inside a strip the edges keep their order and the regions
// between them are trapezoids whose area per pixel column is integrated
// exactly.
#pragma once

#include <cstdint>
#include <vector>

namespace vex {

namespace coverage {

struct Point {
  double x, y;
};

// Closed polygons (each ring closes back to its first point).
typedef std::vector<std::vector<Point>> Rings;

// Coverage 0..1 of every pixel of a width x height image, row-major. When
// `simple` is given it receives, per pixel, 1 when the winding numbers inside
// the pixel differ by at most one (no self-intersection or pair of
// same-direction edges inside it), else 0: where a signed-area method is
// exact.
std::vector<double> exactCoverage(const Rings& rings, int width, int height, bool evenOdd,
                                  std::vector<uint8_t>* simple = nullptr);

}  // namespace coverage

}  // namespace vex
