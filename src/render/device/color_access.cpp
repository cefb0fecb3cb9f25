// The colour calls of rendering, "not available" until the colour subsystem
// provides colour spaces and graphics-state records.
#include "render/device/color_access.h"

namespace vex {

ColorSpaceBase* deviceGraySpace() { return nullptr; }
ColorSpaceBase* deviceRgbSpace() { return nullptr; }
ColorSpaceBase* deviceCmykSpace() { return nullptr; }
ColorSpaceBase* patternSpace() { return nullptr; }

void initialColour(const ColorSpaceBase* space, uint32_t components[16]) {
  (void)space;
  for (int i = 0; i < 16; ++i) components[i] = 0;
}

bool spaceIsIndexed(const ColorSpaceBase* space) {
  (void)space;
  return false;
}

bool spaceIsLab(const ColorSpaceBase* space) {
  (void)space;
  return false;
}

bool colourToBgra(const ColorSpaceBase* space, const uint32_t components[16], uint8_t bgra[4]) {
  (void)space, (void)components, (void)bgra;
  return false;
}

bool readExtGStateFields(const ExtGStateBase* state, ExtGStateFields* fields) {
  (void)state, (void)fields;
  return false;
}

}  // namespace vex
