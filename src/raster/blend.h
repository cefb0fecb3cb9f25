// Integer blend functions of the PDF blend modes over 8-bit pixels.
//
// A pixel is four bytes: blue, green, red, alpha (the colour word 0xAARRGGBB
// as it lies in memory), colours not multiplied by alpha. Every mode exists in
// three variants, kept in three tables of 17 entries indexed by the blend-mode
// number: 0 and 1 Normal, 2 Multiply, 3 Screen, 4 Overlay, 5 Darken,
// 6 Lighten, 7 ColorDodge, 8 ColorBurn, 9 HardLight, 10 SoftLight,
// 11 Difference, 12 Exclusion, 13 Hue, 14 Saturation, 15 Color, 16 Luminosity.
#pragma once

#include <cstdint>

namespace vex {

// One pixel: dst = src composited over backdrop. Only dst is written; dst may
// be the backdrop pixel. The backdrop alpha must not be 0 (callers store the
// source instead).
typedef void (*BlendFunc)(uint8_t* dst, const uint8_t* src, const uint8_t* backdrop);

// count pixels of three runs. A backdrop alpha of 0 copies the source pixel,
// a source alpha of 0 leaves dst unwritten.
typedef void (*BlendRowFunc)(uint8_t* dst, const uint8_t* src, const uint8_t* backdrop, int32_t count);

// One source colour (a 4-byte pixel) over count backdrop pixels. A backdrop
// alpha of 0 stores the colour.
typedef void (*BlendRowColorFunc)(uint8_t* dst, const uint8_t* colour, const uint8_t* backdrop, int32_t count);

enum { kBlendModeCount = 17, kBlendNormal = 1, kBlendDarken = 5 };

extern const BlendFunc pixelBlendTable[kBlendModeCount];
extern const BlendRowFunc rowBlendTable[kBlendModeCount];
extern const BlendRowColorFunc rowColorBlendTable[kBlendModeCount];

// The blend mode of a drawing surface: the mode number and its three entries.
struct BlendState {
  int32_t mode;
  BlendFunc pixel;
  BlendRowFunc row;
  BlendRowColorFunc rowColor;
};

// Sets the state to a mode; a number outside 0..16 selects entry 0 (Normal).
void setBlendMode(BlendState& state, int32_t mode);

// floor(sqrt(v)) for v up to 0xFE00, 255 above.
int32_t isqrt255(uint32_t v);

}  // namespace vex
