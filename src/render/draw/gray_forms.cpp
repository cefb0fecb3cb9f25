// The gray device's form slots: plain forms in place, transparency groups
// through a nested gray device over a raster of their own, soft masks.
#include <cstring>

#include "document/pages/form_xobject.h"
#include "raster/raster16.h"
#include "render/draw/form_paint.h"
#include "render/draw/gray_device.h"
#include "raster/raster8.h"
#include "render/replay/content_run.h"

namespace vex {

// The guard made here stays in scope through either branch, so the form counts as entered until
// its content has been replayed. A group without a content stream takes the in-place path.
void GrayDevice::drawForm(FormXObject* form, PdfResources* callerResources) {
  if (form == nullptr || top == nullptr || hidden()) return;
  form->load();
  const FormCycleGuard guard(this, form);
  if (!guard.entered()) return;
  if (form->groupFlag && form->content != nullptr) {
    drawGroup(form, callerResources);
    return;
  }
  drawFormInPlace(this, form, callerResources);
}

void GrayDevice::drawGroup(FormXObject* form, PdfResources* callerResources) {
  GState& s = *top;
  if (target == nullptr) return;
  int32_t rect[4];
  Matrix m;
  if (!groupPixelRect(form, s, rect, m)) return;
  const bool backdrop = groupStartsFromBackdrop(form, s, textFlags);
  Raster16 t;
  if (!t.initZeroed(rect[2] - rect[0], rect[3] - rect[1])) return;
  if (backdrop) {
    for (int32_t y = rect[1]; y < rect[3] && y < target->height; y++) {
      const int32_t x1 = rect[2] < target->width ? rect[2] : target->width;
      // Two bytes per pixel: with rect[0] = 10 and x1 = 50, 80 bytes are copied from byte 20 of
      // the target row. Group pixels beyond the target's right or bottom edge stay zero.
      if (x1 > rect[0]) memcpy(t.rowAt(y - rect[1]), target->rowAt(y) + 2 * rect[0], 2 * static_cast<size_t>(x1 - rect[0]));
    }
  }
  // A knockout group lays each object over its initial backdrop, kept apart
  // from the raster the objects overwrite.
  Raster16 base;
  // If this allocation fails, the group is still drawn, with knockoutBase left null.
  const bool keepBase = form->knockout != 0 && backdrop && base.initZeroed(t.width, t.height);
  if (keepBase)
    for (int32_t y = 0; y < t.height; y++) memcpy(base.rowAt(y), t.rowAt(y), 2 * static_cast<size_t>(t.width));
  bool drew = false;
  {
    // The nested device holds pointers to t and base, so both are declared outside this block and
    // outlive it.
    GrayDevice nested;
    nested.nestingParent = this;
    nested.knockout = form->knockout != 0;
    if (keepBase) nested.knockoutBase = &base;
    nested.wholePixels = wholePixels;
    nested.setTarget(&t);
    // The colours are copied straight into the state, bypassing the setters, so refreshColours()
    // has to follow. The fill alpha is not passed on; it is applied to the finished group below.
    if (nested.top != nullptr) {
      nested.top->fill.space = s.fill.space;
      memcpy(nested.top->fill.components, s.fill.components, sizeof s.fill.components);
      nested.top->stroke.space = s.stroke.space;
      memcpy(nested.top->stroke.components, s.stroke.components, sizeof s.stroke.components);
      nested.refreshColours();
    }
    ContentRun run;
    run.matrix = m;
    run.content = form->content;
    run.resources = form->resources != nullptr ? form->resources : callerResources;
    run.device = &nested;
    replayFormContent(&run);
    drew = nested.blank == 0;
  }
  if (!drew) return;
  // The raster still contains the copied backdrop, which would otherwise count twice when the
  // group is composited onto the same pixels.
  if (backdrop) {
    for (int32_t y = rect[1] > 0 ? rect[1] : 0; y < rect[3] && y < target->height; y++) {
      const int32_t x0 = rect[0] > 0 ? rect[0] : 0, x1 = rect[2] < target->width ? rect[2] : target->width;
      for (int32_t x = x0; x < x1; ++x)
        removeGroupBackdrop(t.rowAt(y - rect[1]) + 2 * (x - rect[0]), target->rowAt(y) + 2 * x, 1);
    }
  }
  const int32_t origin[2] = {rect[0], rect[1]};
  // Mask positions are in target pixels and t starts at rect: a mask at x = 120 over a group at x
  // = 100 lands at 20.
  if (s.clipMask != nullptr)
    t.applyMask(s.clipMask, s.clipMaskX - rect[0], s.clipMaskY - rect[1]);
  else
    t.intersectRect(s.clipBox, origin);
  if (s.softMask != nullptr) t.intersectMask(s.softMask, s.softMaskX - rect[0], s.softMaskY - rect[1]);
  // Fading the finished raster once keeps overlapping objects inside the group from showing
  // through each other.
  t.multiplyAlpha(static_cast<uint8_t>(s.fill.alpha));
  compositeGrayRaster(rect[0], rect[1], t);
}

void GrayDevice::setSoftMask(FormXObject* group, int32_t luminosity, const Fixed26* backdrop, int32_t backdropCount,
                             PdfFunction* transfer, PdfResources* resources) {
  // A null group leaves the current soft mask in place.
  if (group == nullptr || top == nullptr) return;
  renderSoftMask(this, group, luminosity, backdrop, backdropCount, transfer, resources);
}

}  // namespace vex
