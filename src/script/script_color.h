// Colour arrays of scripts (["T"], ["G", g], ["RGB", r, g, b],
// ["CMYK", c, m, y, k]) read as 0xAARRGGBB words, shared by the members
// that take colours.
#pragma once

#include <duktape.h>

#include <cstdint>

namespace vex {

// The colour array at argument 0 of the calling member as a word: start for
// no array or an unknown space name (compared without ASCII case), 0 for
// "T", else opaque. Components are clamped to 0..1 (NaN counts 0) before
// they are scaled to bytes. The engine's own coercion errors pass through.
uint32_t colorFromArray(duk_context* ctx, uint32_t start);

}  // namespace vex
