// What the graphics state and the colour and gs operators need of the colour
// subsystem: the process-wide device spaces, a space's initial colour, its
// Indexed and Lab tests, conversion to a colour word, and the fields of a
// graphics-state dictionary. Until the colour subsystem provides them, every
// answer is "not available": no singleton (null), zero components, no
// conversion, and no ExtGState fields, so gs changes nothing.
#pragma once

#include <cstdint>

#include "base/fixed26.h"

namespace vex {

class ColorSpaceBase;
struct ExtGStateBase;
class FormXObject;
class PdfFunction;
class PdfFont;

// Null while colour spaces are not available.
ColorSpaceBase* deviceGraySpace();
ColorSpaceBase* deviceRgbSpace();
// The DeviceCMYK space in force (the formula one, or the table one while a
// CMYK table is loaded).
ColorSpaceBase* deviceCmykSpace();
ColorSpaceBase* patternSpace();

// The space's initial colour into 16 components (zeros when not available).
void initialColour(const ColorSpaceBase* space, uint32_t components[16]);
bool spaceIsIndexed(const ColorSpaceBase* space);
bool spaceIsLab(const ColorSpaceBase* space);
// Blue, green, red and alpha bytes of the components; false when the space
// is null or conversion is not available.
bool colourToBgra(const ColorSpaceBase* space, const uint32_t components[16], uint8_t bgra[4]);

// The fields of a parsed graphics-state dictionary, each with its "not set"
// value.
struct ExtGStateFields {
  Fixed26 lineWidth = -1;                 // < 0: not set
  Fixed26 miterLimit = -32768 * FIXED26_ONE;  // not set
  int32_t cap = -1;                       // < 0: not set
  int32_t join = -1;                      // < 0: not set
  int32_t overprintStroke = -1;           // OP: -1 not set, 0 false, 1 true
  int32_t overprintFill = -1;             // op
  uint8_t alphaIsShape = 255;             // AIS: 255 not set
  const Fixed26* dash = nullptr;          // D: null when not set
  int32_t dashCount = 0;
  int32_t dashPhase = 0;                  // an integer, turned into Fixed26 when applied
  Fixed26 strokeAlpha = -FIXED26_ONE;     // CA: -1.0 not set
  Fixed26 fillAlpha = -FIXED26_ONE;       // ca
  PdfFont* font = nullptr;                // null: not set
  Fixed26 fontSize = 0;
  int32_t blendMode = 0;                  // 0: not set
  bool softMaskNone = false;              // /SMask /None
  FormXObject* softMaskGroup = nullptr;   // /SMask dictionary's /G; null: none
  int32_t softMaskLuminosity = 1;         // 1 unless /S /Alpha
  const Fixed26* backdrop = nullptr;      // /BC components, or null
  int32_t backdropCount = 0;
  PdfFunction* transfer = nullptr;        // /TR, or null
};

class PdfResources;
class RenderDevice;
// Applies the set fields in their fixed order (line width, cap, join, OP, op,
// miter limit, dash, ca, CA, font, blend mode, SMask /None, AIS, soft mask).
void applyExtGState(RenderDevice* device, const ExtGStateFields& fields, PdfResources* resources);

// False while graphics-state dictionaries are not available.
bool readExtGStateFields(const ExtGStateBase* state, ExtGStateFields* fields);

}  // namespace vex
