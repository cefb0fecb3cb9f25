/*
 * Turns a script's colour array into one packed word: element 0 selects the space by name, and the
 * elements after it become bytes that are packed directly for gray and RGB or converted first for
 * CMYK. Reading an element coerces it, so a script's toString or valueOf may run on the way.
 */
#include "script/script_color.h"

#include "color/spaces/device_spaces.h"

namespace vex {

namespace {

bool sameNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    // Strings of different length part here too, as the end of the shorter meets a character.
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// Element index of the array at arr as a byte: clamped to 0..1 (NaN and
// missing elements count 0), times 255, truncated toward zero.
int32_t componentByte(duk_context* ctx, duk_idx_t arr, duk_uarridx_t index) {
  duk_get_prop_index(ctx, arr, index);
  double v = duk_to_number(ctx, -1);
  duk_pop(ctx);
  if (!(v > 0)) v = 0;  // NaN too
  if (v > 1) v = 1;
  // Truncation makes 0.5 give 127, not 128; only 1 reaches 255.
  return static_cast<int32_t>(v * 255);
}

// Components must already lie in 0..255: a larger one would spill into its neighbour.
uint32_t opaque(int32_t r, int32_t g, int32_t b) {
  return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

}  // namespace

uint32_t colorFromArray(duk_context* ctx, uint32_t start) {
  if (!duk_is_array(ctx, 0)) return start;
  duk_get_prop_index(ctx, 0, 0);
  // For an empty array this is "undefined", which matches no space, so start is returned. The
  // pointer belongs to the stack value, hence the comparisons before the pop.
  const char* name = duk_to_string(ctx, -1);
  enum { kNone, kT, kG, kRgb, kCmyk } space = kNone;
  if (sameNoCase(name, "T")) space = kT;
  else if (sameNoCase(name, "G")) space = kG;
  else if (sameNoCase(name, "RGB")) space = kRgb;
  else if (sameNoCase(name, "CMYK")) space = kCmyk;
  duk_pop(ctx);
  switch (space) {
    case kT:
      return 0;
    case kG: {
      const int32_t g = componentByte(ctx, 0, 1);
      return opaque(g, g, g);
    }
    case kRgb: {
      const int32_t r = componentByte(ctx, 0, 1);
      const int32_t g = componentByte(ctx, 0, 2);
      const int32_t b = componentByte(ctx, 0, 3);
      return opaque(r, g, b);
    }
    case kCmyk: {
      const int32_t c = componentByte(ctx, 0, 1);
      const int32_t m = componentByte(ctx, 0, 2);
      const int32_t y = componentByte(ctx, 0, 3);
      const int32_t k = componentByte(ctx, 0, 4);
      uint8_t bgra[4];
      cmykToBgra(c, m, y, k, bgra);
      return (static_cast<uint32_t>(bgra[3]) << 24) | (static_cast<uint32_t>(bgra[2]) << 16) |
             (static_cast<uint32_t>(bgra[1]) << 8) | bgra[0];
    }
    case kNone:
      break;
  }
  return start;
}

}  // namespace vex
