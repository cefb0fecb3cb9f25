// What the graphics state, the colour and gs operators and the drawing
// devices need of the colour subsystem: the process-wide device spaces, a
// space's initial colour, its Indexed, Lab and DeviceCMYK tests, conversion
// to a colour word or a gray byte, the fields of a graphics-state dictionary
// and the byte table of a soft mask's transfer function.
#pragma once

#include <cstdint>

#include "base/fixed26.h"

namespace vex {

class ColorSpaceBase;
struct ExtGStateBase;
class FormXObject;
class PdfFunction;
class PdfFont;

// The shared device spaces.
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
bool spaceIsDeviceCmyk(const ColorSpaceBase* space);
// True for a Pattern space: its paint is the pattern, never a colour.
bool spaceIsPattern(const ColorSpaceBase* space);
// Blue, green, red and alpha bytes of the components; false when the space
// is null.
bool colourToBgra(const ColorSpaceBase* space, const uint32_t components[16], uint8_t bgra[4]);
// The space's gray byte of the components; false when the space is null.
bool colourToGray(const ColorSpaceBase* space, const uint32_t components[16], uint8_t* gray);
// 256 bytes mapping a mask byte through a transfer function (the first
// output for input i / 255); false without a function.
bool transferTable(const PdfFunction* function, uint8_t table[256]);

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

// The set fields of a graphics-state record; false for a null record.
bool readExtGStateFields(const ExtGStateBase* state, ExtGStateFields* fields);

}  // namespace vex
