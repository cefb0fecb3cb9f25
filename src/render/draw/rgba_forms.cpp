// The RGBA device's slots that run other content: forms drawn in place or as
// transparency groups through a nested device, and soft masks rendered from
// their groups through a gray device.
#include <cstring>

#include "base/mem.h"
#include "document/pages/form_xobject.h"
#include "raster/bitmap_device.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "render/draw/device_paint.h"
#include "render/draw/form_paint.h"
#include "render/draw/gray_device.h"
#include "render/draw/mask_state.h"
#include "render/draw/group_bitmap_device.h"
#include "render/draw/rgba_device.h"
#include "render/replay/content_run.h"

namespace vex {

namespace {

// The group's pixels less the backdrop they were drawn over (see
// removeGroupBackdrop), where the rectangle lies on the backdrop.
void removeBackdrop(Raster32& group, const Raster32& backdrop, const int32_t rect[4]) {
  const int32_t x0 = rect[0] > 0 ? rect[0] : 0, y0 = rect[1] > 0 ? rect[1] : 0;
  const int32_t x1 = rect[2] < backdrop.width ? rect[2] : backdrop.width;
  const int32_t y1 = rect[3] < backdrop.height ? rect[3] : backdrop.height;
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* b = backdrop.rowAt(y) + static_cast<int64_t>(x0) * 4;
    uint8_t* g = group.rowAt(y - rect[1]) + static_cast<int64_t>(x0 - rect[0]) * 4;
    // Over paper left bare or covered outright there is nothing to take
    // out (removeGroupBackdrop's own first test, without a call a pixel).
    for (int32_t x = x0; x < x1; ++x, b += 4, g += 4)
      if (b[3] != 0 && b[3] != 255) removeGroupBackdrop(g, b, 3);
  }
}

}  // namespace

void RgbaDevice::drawForm(FormXObject* form, PdfResources* callerResources) {
  if (form == nullptr || top == nullptr || hidden()) return;
  applyDeferredClip(*top, scanConverter);
  form->load();
  const FormCycleGuard guard(this, form);
  if (!guard.entered()) return;
  if (form->groupFlag) {
    prepareBlend();
    drawGroup(form, callerResources);
    return;
  }
  drawFormInPlace(this, form, callerResources);
}

void RgbaDevice::drawGroup(FormXObject* form, PdfResources* callerResources) {
  GState& s = *top;
  if (s.fill.alpha < 3 || bitmapDevice == nullptr) return;
  int32_t rect[4];
  Matrix m;
  if (!groupPixelRect(form, s, rect, m)) return;
  const int32_t w = rect[2] - rect[0], h = rect[3] - rect[1];
  const bool backdrop = groupStartsFromBackdrop(form, s, textFlags);
  Raster32 raster;
  if (!raster.initFromRect(backdrop ? &bitmapDevice->work : nullptr, rect)) return;
  {
    GroupBitmapDevice groupBitmap(&raster, form->knockout != 0);
    groupBitmap.setBlendMode(0);
    RgbaDevice nested(&groupBitmap, imageMode);
    nested.nestingParent = this;
    if (nested.top != nullptr) {
      nested.top->clipBox = {0, 0, fixedFromInt(w), fixedFromInt(h)};
      nested.top->fill.space = s.fill.space;
      memcpy(nested.top->fill.components, s.fill.components, sizeof s.fill.components);
      nested.top->stroke.space = s.stroke.space;
      memcpy(nested.top->stroke.components, s.stroke.components, sizeof s.stroke.components);
      nested.refreshColours();
    }
    if (form->content != nullptr) {
      ContentRun run;
      run.matrix = m;
      run.content = form->content;
      run.resources = form->resources != nullptr ? form->resources : callerResources;
      run.device = &nested;
      replayFormContent(&run);
    }
    nested.endRun();
    // Nothing composited unless the group painted something.
    if (!groupBitmap.drew) return;
  }
  if (backdrop) removeBackdrop(raster, bitmapDevice->work, rect);
  const int32_t origin[2] = {rect[0], rect[1]};
  if (s.clipMask != nullptr)
    raster.applyMask(s.clipMask, s.clipMaskX - rect[0], s.clipMaskY - rect[1]);
  else
    raster.intersectRect(s.clipBox, origin);
  if (s.softMask != nullptr) {
    if ((s.softMaskColour >> 24) != 0)
      raster.removeMatte(s.softMask, s.softMaskColour, s.softMaskX - rect[0], s.softMaskY - rect[1]);
    else
      raster.intersectMask(s.softMask, s.softMaskX - rect[0], s.softMaskY - rect[1]);
  }
  raster.multiplyAlpha(static_cast<uint8_t>(s.fill.alpha));
  bitmapDevice->blendRaster(origin, &raster);
}

void RgbaDevice::setSoftMask(FormXObject* group, int32_t luminosity, const Fixed26* backdrop, int32_t backdropCount,
                             PdfFunction* transfer, PdfResources* resources) {
  if (group == nullptr || top == nullptr) return;
  applyDeferredClip(*top, scanConverter);
  renderSoftMask(this, group, luminosity, backdrop, backdropCount, transfer, resources);
}

}  // namespace vex
