// Test helper: the coverage mask of a user-space path filled with the nonzero
// rule at a given number of pixels per unit, through the engine's scan
// converter (rows of `width` bytes).
#pragma once

#include <cstdint>
#include <vector>

#include "base/path.h"

namespace vex {

std::vector<uint8_t> outlineMask(const PathData& path, int32_t pixelsPerUnit, int32_t width, int32_t height);

// Sum of |a - b| over b's total coverage: the symmetric difference of two
// coverage masks relative to b's area.
double relativeDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// Covered area of a mask in pixels.
double maskArea(const std::vector<uint8_t>& m);

}  // namespace vex
