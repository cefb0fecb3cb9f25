// The colour calls of rendering, answered by the colour subsystem's spaces
// and graphics-state records.
#include "render/device/color_access.h"

#include "color/color_space.h"
#include "color/functions/pdf_function.h"
#include "color/gstate/ext_gstate.h"
#include "fonts/pdf_font.h"

namespace vex {

namespace {

// Every space the document hands to rendering is made by the colour
// subsystem, so the base pointer is always a ColorSpace.
const ColorSpace* spaceOf(const ColorSpaceBase* space) { return static_cast<const ColorSpace*>(space); }

ColorValue valueOf(const uint32_t components[16]) {
  ColorValue v;
  // Lab a and b travel as the bits of signed numbers.
  for (int i = 0; i < kMaxColorComponents; ++i) v.c[i] = static_cast<int32_t>(components[i]);
  return v;
}

}  // namespace

ColorSpaceBase* deviceGraySpace() { return sharedDeviceGray(); }
ColorSpaceBase* deviceRgbSpace() { return sharedDeviceRgb(); }
ColorSpaceBase* deviceCmykSpace() { return currentDeviceCmyk(); }
ColorSpaceBase* patternSpace() { return sharedPattern(); }

void initialColour(const ColorSpaceBase* space, uint32_t components[16]) {
  for (int i = 0; i < 16; ++i) components[i] = 0;
  if (space == nullptr) return;
  ColorValue v;
  spaceOf(space)->initialColour(&v);
  for (int i = 0; i < 4; ++i) components[i] = static_cast<uint32_t>(v.c[i]);
}

bool spaceIsIndexed(const ColorSpaceBase* space) {
  return space != nullptr && spaceOf(space)->kind == CS_INDEXED;
}

bool spaceIsLab(const ColorSpaceBase* space) { return space != nullptr && spaceOf(space)->isLab(); }

bool spaceIsDeviceCmyk(const ColorSpaceBase* space) { return space != nullptr && spaceOf(space)->isDeviceCmyk(); }

bool spaceIsPattern(const ColorSpaceBase* space) {
  return space != nullptr && spaceOf(space)->kind == CS_PATTERN;
}

bool colourToBgra(const ColorSpaceBase* space, const uint32_t components[16], uint8_t bgra[4]) {
  if (space == nullptr || components == nullptr) return false;
  bgra[0] = bgra[1] = bgra[2] = 0;
  bgra[3] = 255;
  spaceOf(space)->toBgra(valueOf(components), bgra);
  return true;
}

bool colourToGray(const ColorSpaceBase* space, const uint32_t components[16], uint8_t* gray) {
  if (space == nullptr || components == nullptr) return false;
  *gray = spaceOf(space)->toGray(valueOf(components));
  return true;
}

bool readExtGStateFields(const ExtGStateBase* base, ExtGStateFields* f) {
  if (base == nullptr || f == nullptr) return false;
  // Every record the document holds was made by the colour services.
  const ExtGState& g = *static_cast<const ExtGState*>(base);
  *f = ExtGStateFields();
  if (g.lineWidth != kGStateUnsetLength) f->lineWidth = g.lineWidth;
  if (g.miterLimit != kGStateUnsetLength) f->miterLimit = g.miterLimit;
  if (g.lineCap != kGStateUnsetByte) f->cap = g.lineCap;
  if (g.lineJoin != kGStateUnsetByte) f->join = g.lineJoin;
  if (g.strokeOverprint != kGStateUnsetByte) f->overprintStroke = g.strokeOverprint ? 1 : 0;
  if (g.fillOverprint != kGStateUnsetByte) f->overprintFill = g.fillOverprint ? 1 : 0;
  f->alphaIsShape = g.alphaIsShape;
  if (g.dash.get() != nullptr) {
    f->dash = g.dash.get();
    f->dashCount = g.dashCount;
    f->dashPhase = g.dashPhase;
  }
  f->strokeAlpha = g.strokeAlpha;
  f->fillAlpha = g.fillAlpha;
  // Fonts reach the document through the font services, whose fonts are
  // PdfFont objects.
  f->font = static_cast<PdfFont*>(g.font);
  f->fontSize = g.fontSize;
  f->blendMode = g.blendMode;
  f->softMaskNone = g.softMaskNone != 0;
  f->softMaskGroup = g.softMaskGroup.get();
  f->softMaskLuminosity = g.luminosity;
  if (g.backdrop.get() != nullptr && g.backdropCount > 0) {
    f->backdrop = g.backdrop.get();
    f->backdropCount = g.backdropCount;
  }
  f->transfer = g.transfer.get();
  return true;
}

bool transferTable(const PdfFunction* function, uint8_t table[256]) {
  if (function == nullptr) return false;
  for (int32_t i = 0; i < 256; ++i) {
    Fixed26 in[kMaxFunctionValues] = {};
    Fixed26 out[kMaxFunctionValues] = {};
    in[0] = static_cast<Fixed26>((static_cast<int64_t>(i) << 26) / 255);
    function->evaluate(in, out);
    // Wrapping product: an output far outside 0..1 keeps its low byte.
    const uint64_t scaled = static_cast<uint64_t>(out[0]) * 255u + 0x3000000u;
    table[i] = static_cast<uint8_t>(static_cast<int64_t>(scaled) >> 26);
  }
  return true;
}

}  // namespace vex
