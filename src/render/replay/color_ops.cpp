// Handlers of the colour operators: colour-space selection (CS, cs), colour
// components (SC, sc, SCN, scn) with patterns, and the device colours (G, g,
// RG, rg, K, k).
#include <cstring>

#include "document/pages/pdf_resources.h"
#include "render/device/color_access.h"
#include "render/device/render_device.h"
#include "render/replay/operands.h"
#include "render/replay/operator_handlers.h"

namespace vex {

namespace {

// The page's own colour spaces come first, so a resource named DeviceRGB replaces the built-in
// one. An entry that exists but holds no space falls through to the built-in names. Null means the
// name is unknown, and both callers then leave the current space and colour as they are.
ColorSpaceBase* namedSpace(const char* name, PdfResources* resources) {
  if (resources != nullptr) {
    ResourceEntry* e = findResourceByName(&resources->colorSpaces, name);
    if (e != nullptr && e->colorSpace != nullptr) {
      // The count stops at INT32_MAX because one more increment would be signed overflow.
      if (e->useCount < INT32_MAX) e->useCount++;
      return e->colorSpace;
    }
  }
  if (strcmp(name, "DeviceGray") == 0 || strcmp(name, "G") == 0) return deviceGraySpace();
  if (strcmp(name, "DeviceRGB") == 0 || strcmp(name, "RGB") == 0) return deviceRgbSpace();
  if (strcmp(name, "DeviceCMYK") == 0 || strcmp(name, "CMYK") == 0) return deviceCmykSpace();
  if (strcmp(name, "Pattern") == 0) return patternSpace();
  return nullptr;
}

// Makes the space current and gives it its initial colour, so components set under the previous
// space are not read under the new one. The colour calls receive components only, which is why the
// space goes into the state before them.
void selectSpace(RenderDevice* device, ColorSpaceBase* space, bool stroke) {
  GState* s = device->top;
  // While the colour is locked neither the space nor the components may change, so the test comes
  // before the first write.
  if (s == nullptr || device->colourLocked) return;
  uint32_t comps[16];
  initialColour(space, comps);
  if (stroke) {
    s->stroke.space = space;
    s->stroke.pattern = nullptr;
    device->setStrokeColor(comps);
  } else {
    s->fill.space = space;
    device->setFillColor(comps);
  }
}

// The component rule of SC, sc, SCN and scn: false (colour unchanged) for no
// operand or more than four.
bool components(const OperandWalk& ops, bool indexed, bool lab, uint32_t comps[16]) {
  const int32_t n = ops.count();
  if (n < 1 || n > 4) return false;
  // Clearing all 16 entries gives unused components the value 0, and in the two integer branches
  // it also supplies the 0 for an operand that is not a number.
  for (int i = 0; i < 16; ++i) comps[i] = 0;
  int32_t v = 0;
  // An index is kept as an integer: 5 stays 5, where colourByteOf would turn it into 255. Operands
  // are numbered from 1, components from 0.
  if (n == 1 && indexed) {
    if (integerOf(ops.operand(1), &v)) comps[0] = static_cast<uint32_t>(v);
  } else if (n == 3 && lab) {
    // Lab components are not in the range 0 to 1, so they are rounded to integers instead of
    // scaled to bytes. A negative one is stored modulo 2^32: -20 becomes 0xFFFFFFEC.
    for (int32_t k = 0; k < 3; ++k)
      if (integerOf(ops.operand(k + 1), &v)) comps[k] = static_cast<uint32_t>(v);
  } else {
    // Maps 0 to 1 onto 0 to 255, so the operands 1 0 0 give 255, 0, 0.
    for (int32_t k = 0; k < n; ++k) comps[k] = colourByteOf(ops.operand(k + 1));
  }
  return true;
}

// The operand count is checked before the lock, so a malformed operator returns 1 even when the
// colour is locked, while a well-formed one is then ignored with 0.
int32_t setComponents(const OperatorToken* token, RenderDevice* device, bool stroke) {
  OperandWalk ops(token);
  uint32_t comps[16];
  const bool indexed = stroke ? strokeSpaceIsIndexed(device) : fillSpaceIsIndexed(device);
  const bool lab = stroke ? strokeSpaceIsLab(device) : fillSpaceIsLab(device);
  if (!components(ops, indexed, lab, comps)) return 1;
  if (device->colourLocked) return 0;
  if (stroke) device->setStrokeColor(comps);
  else device->setFillColor(comps);
  return 0;
}

// A name as last operand selects a pattern; anything else is a plain colour. Every path returns 0,
// so unlike SC and sc a bad operand count here never stops the run.
int32_t setComponentsN(const OperatorToken* token, PdfResources* resources, RenderDevice* device, bool stroke) {
  OperandWalk ops(token);
  // The count test also guards the use of the last operand below.
  if (resources == nullptr || ops.count() < 1 || device->colourLocked) return 0;
  const PdfObject* last = ops.last();
  if (last->kind != KIND_NAME) {
    (void)setComponents(token, device, stroke);
    return 0;
  }
  // The name is counted as an operand and reads as 0: 0.2 0.4 0.6 /P1 gives the components 51,
  // 102, 153, 0. The pattern is stored after this call, so it stands whatever the call does to the
  // state.
  if (ops.count() >= 2) (void)setComponents(token, device, stroke);
  ResourceEntry* e = findResourceByName(&resources->patterns, last->name);
  // Stays null for an unknown name or an entry without a pattern, and that null is stored too, so
  // the previous pattern does not live on.
  PdfPatternBase* pattern = nullptr;
  if (e != nullptr && e->pattern != nullptr) {
    if (e->useCount < INT32_MAX) e->useCount++;
    pattern = e->pattern;
  }
  if (device->top == nullptr) return 0;
  if (stroke) device->top->stroke.pattern = pattern;
  else device->top->fill.pattern = pattern;
  return 0;
}

// Switches space and colour in one step, so no CS or cs is needed first. Only the first n operands
// are read; with fewer than n nothing changes.
void setDeviceColour(const OperatorToken* token, RenderDevice* device, ColorSpaceBase* space, int32_t n, bool stroke) {
  OperandWalk ops(token);
  if (ops.count() < n || device->top == nullptr || device->colourLocked) return;
  uint32_t comps[16] = {0};
  for (int32_t k = 0; k < n; ++k) comps[k] = colourByteOf(ops.operand(k + 1));
  if (stroke) {
    device->top->stroke.space = space;
    device->top->stroke.pattern = nullptr;
    device->setStrokeColor(comps);
  } else {
    device->top->fill.space = space;
    device->setFillColor(comps);
  }
}

}  // namespace

int32_t opStrokeColorSpace(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  OperandWalk ops(token);
  const char* name = nameOf(ops.operand(1));
  if (name == nullptr) return 0;
  ColorSpaceBase* space = namedSpace(name, resources);
  if (space != nullptr) selectSpace(device, space, true);
  return 0;
}

int32_t opFillColorSpace(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  OperandWalk ops(token);
  // A cs without operands is malformed and ends the run, but an operand that gives no name is
  // merely skipped.
  if (ops.count() < 1) return 1;
  const char* name = nameOf(ops.operand(1));
  if (name == nullptr) return 0;
  ColorSpaceBase* space = namedSpace(name, resources);
  if (space != nullptr) selectSpace(device, space, false);
  return 0;
}

int32_t opStrokeColor(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  return setComponents(token, device, true);
}
int32_t opFillColor(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  return setComponents(token, device, false);
}
int32_t opStrokeColorN(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  return setComponentsN(token, resources, device, true);
}
int32_t opFillColorN(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  return setComponentsN(token, resources, device, false);
}
// The six device-colour handlers differ only in space, component count and target. They return 0
// even when operands are missing, so the run goes on with the old colour.
int32_t opStrokeGray(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  setDeviceColour(token, device, deviceGraySpace(), 1, true);
  return 0;
}
int32_t opFillGray(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  setDeviceColour(token, device, deviceGraySpace(), 1, false);
  return 0;
}
int32_t opStrokeRgb(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  setDeviceColour(token, device, deviceRgbSpace(), 3, true);
  return 0;
}
int32_t opFillRgb(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  setDeviceColour(token, device, deviceRgbSpace(), 3, false);
  return 0;
}
int32_t opStrokeCmyk(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  setDeviceColour(token, device, deviceCmykSpace(), 4, true);
  return 0;
}
int32_t opFillCmyk(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  setDeviceColour(token, device, deviceCmykSpace(), 4, false);
  return 0;
}

}  // namespace vex
