// Filling and stroking with a pattern, the same on the RGBA and the gray
// device: a tiling pattern is clipped to the painted shape and its cells
// replayed over it; a shading pattern paints its shading through the shape
// under the pattern matrix. The device gives paintShading(device path,
// shading, alpha, nonzero).
#pragma once

#include <cstdint>

#include "base/path.h"
#include "color/gstate/ext_gstate.h"
#include "color/patterns/pdf_pattern.h"
#include "color/shadings/pdf_shading.h"
#include "render/device/color_access.h"
#include "render/device/render_device.h"
#include "render/draw/device_paint.h"
#include "render/draw/tiling_fill.h"

namespace vex {

// Fill (stroke false) or stroke outline (stroke true) of userPath, in user
// space, with the pattern of the state's fill or stroke paint. colour is
// the device's current colour word for uncoloured tiling patterns;
// devicePath is scratch the device lends. True when something was painted.
template <class Device>
bool paintWithPattern(Device& d, PathData* userPath, bool nonzero, bool stroke, uint32_t colour, PathData& devicePath) {
  GState* s = d.top;
  if (s == nullptr) return false;
  PdfPatternBase*& slot = stroke ? s->stroke.pattern : s->fill.pattern;
  PdfPattern* pattern = static_cast<PdfPattern*>(slot);
  if (pattern == nullptr) return false;
  pattern->load();
  if (pattern->patternType == PATTERN_TILING) {
    TilingPattern* tiling = static_cast<TilingPattern*>(pattern);
    // Out of the state while its cells run, so that they cannot fill with
    // it again.
    slot = nullptr;
    d.saveState();
    d.clipPath(userPath, nonzero ? 1 : 0);
    Matrix inverse = d.baseMatrix;
    invertMatrix(inverse);
    FixedRect clip = d.top->clipBox;
    transformRect(inverse, clip);
    FixedRect area = userPath->bbox;
    transformRect(d.top->ctm, area);
    if (!rectIsEmpty(area)) transformRect(inverse, area);
    PathData kept;
    pathInit(kept);
    copyPath(d.currentPath, kept);
    emptyPath(d.currentPath);
    fillTilingPattern(tiling, &d, clip, area, colour);
    copyPath(kept, d.currentPath);
    pathReset(kept);
    d.restoreState();
    if (d.top != nullptr) (stroke ? d.top->stroke.pattern : d.top->fill.pattern) = tiling;
    return true;
  }
  ShadingPattern* shadingPattern = static_cast<ShadingPattern*>(pattern);
  if ((stroke ? s->stroke.alpha : s->fill.alpha) <= 2) return false;
  copyPath(*userPath, devicePath);
  transformPath(devicePath, s->ctm);
  d.saveState();
  if (d.top == s) return false;
  Matrix m = pattern->matrix;
  concatMatrix(m, d.baseMatrix);
  d.top->ctm = m;
  ExtGStateFields fields;
  if (shadingPattern->extGState && readExtGStateFields(shadingPattern->extGState.get(), &fields)) {
    // Overprint and soft-mask groups are not applied for a pattern.
    fields.overprintFill = fields.overprintStroke = -1;
    fields.softMaskGroup = nullptr;
    applyExtGState(&d, fields, nullptr);
  }
  const uint32_t alpha = stroke ? d.top->stroke.alpha : d.top->fill.alpha;
  PdfShading* shading = shadingPattern->shading.get();
  if (shading != nullptr) {
    // A BBox limits the shading in pattern space as well, as every other
    // reader has it.
    PathData limit;
    pathInit(limit);
    const FixedRect& b = shading->bbox;
    if (b.x0 < b.x1 && b.y0 < b.y1) {
      appendRectToPath(limit, b);
      transformPath(limit, m);
    }
    d.paintShading(devicePath, shading, alpha, nonzero, limit.count >= 2 ? &limit : nullptr);
    pathReset(limit);
  }
  d.restoreState();
  return true;
}

// The sh operator: the shading over its BBox (mapped through the CTM), or
// over the whole clip without one.
template <class Device>
void shadeWithDevice(Device& d, PdfShadingBase* base, PathData& area) {
  if (base == nullptr || d.top == nullptr || d.hidden() || d.top->fill.alpha <= 2) return;
  PdfShading* shading = static_cast<PdfShading*>(base);
  shading->load();
  emptyPath(area);
  const FixedRect& b = shading->bbox;
  if (b.x0 < b.x1 && b.y0 < b.y1) {
    appendRectToPath(area, b);
    transformPath(area, d.top->ctm);
  }
  d.paintShading(area, shading, d.top->fill.alpha, true);
}

}  // namespace vex
