// The colour calls of rendering, "not available" until the colour subsystem
// provides colour spaces and graphics-state records.
#include "render/device/color_access.h"

namespace vex {

ColorSpace* deviceGraySpace() { return nullptr; }
ColorSpace* deviceRgbSpace() { return nullptr; }
ColorSpace* deviceCmykSpace() { return nullptr; }
ColorSpace* patternSpace() { return nullptr; }

void initialColour(const ColorSpace* space, uint32_t components[16]) {
  (void)space;
  for (int i = 0; i < 16; ++i) components[i] = 0;
}

bool spaceIsIndexed(const ColorSpace* space) {
  (void)space;
  return false;
}

bool spaceIsLab(const ColorSpace* space) {
  (void)space;
  return false;
}

bool colourToBgra(const ColorSpace* space, const uint32_t components[16], uint8_t bgra[4]) {
  (void)space, (void)components, (void)bgra;
  return false;
}

bool readExtGStateFields(const ExtGState* state, ExtGStateFields* fields) {
  (void)state, (void)fields;
  return false;
}

}  // namespace vex
