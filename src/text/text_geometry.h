// Small geometry shared by the text devices: the length of a matrix row as
// the scale factors of text extraction and reflow take it.
#pragma once

#include "base/fixed26.h"

namespace vex {

// |b| when a is 0, |a| when b is 0, otherwise the single-precision hypot of
// the two scaled back to Fixed26 (truncated; saturated when out of range).
Fixed26 vectorLength(Fixed26 a, Fixed26 b);

}  // namespace vex
