// The PDF blend modes and compositing in doubles: the oracle of the blend
// and bitmap device tests.
#pragma once

#include <cstdint>

namespace vex {

namespace blendref {

// Composites src over backdrop (bytes b, g, r, a) with blend mode `mode`
// (0..16) into out (byte scale, same order). The compositing weights are
// those the integer functions are defined with (as/ar as k/256 with the
// integer k, ab as ab/256). Returns false for the pairs where a documented
// deviation applies (ColorDodge with Cs 255 over Cb 0, ColorBurn with Cs 0
// over Cb 255).
bool reference(int mode, const uint8_t* s, const uint8_t* b, double out[4]);

}  // namespace blendref

}  // namespace vex
