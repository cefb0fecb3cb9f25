#include "render/draw/form_paint.h"

#include <cstring>

#include "base/mem.h"
#include "document/pages/form_xobject.h"
#include "raster/raster16.h"
#include "raster/raster8.h"
#include "render/device/color_access.h"
#include "render/device/render_device.h"
#include "render/draw/device_paint.h"
#include "render/draw/gray_device.h"
#include "render/draw/mask_state.h"
#include "render/replay/content_run.h"

namespace vex {

void drawFormInPlace(RenderDevice* device, FormXObject* form, PdfResources* callerResources) {
  GState* saved = device->top;
  Matrix m = form->matrix;
  concatMatrix(m, saved->ctm);
  FixedRect box = form->bbox;
  transformRect(m, box);
  intersectRect(box, saved->clipBox);
  if (rectIsEmpty(box) || form->content == nullptr) return;
  GState* copy = static_cast<GState*>(memAlloc(sizeof(GState)));
  if (copy == nullptr) return;
  copy->init(saved, nullptr);
  copy->ctm = m;
  device->top = copy;
  PathData clip;
  pathInit(clip);
  const FixedRect& b = form->bbox;
  pathMoveTo(clip, b.x0, b.y1);
  pathLineTo(clip, b.x0, b.y0);
  pathLineTo(clip, b.x1, b.y0);
  pathLineTo(clip, b.x1, b.y1);
  pathClose(clip);
  device->clipPath(&clip, 0);
  pathReset(clip);
  ContentRun run;
  run.nested = 1;
  run.matrix = m;
  run.content = form->content;
  run.resources = form->resources != nullptr ? form->resources : callerResources;
  run.device = device;
  // Patterns used inside the form take the form's space as their default
  // space, as they do inside groups.
  const Matrix outerBase = device->baseMatrix;
  device->baseMatrix = m;
  replayContent(&run);
  device->baseMatrix = outerBase;
  device->replaceStateStack(saved);
}

bool groupPixelRect(FormXObject* form, const GState& s, int32_t rect[4], Matrix& m) {
  m = form->matrix;
  concatMatrix(m, s.ctm);
  FixedRect b = form->bbox;
  transformRect(m, b);
  if (rectIsEmpty(b))
    b = s.clipBox;
  else
    intersectRect(b, s.clipBox);
  if (s.softMask != nullptr) intersectRect(b, maskRect(s.softMask, s.softMaskX, s.softMaskY));
  int32_t x0 = floorPixel(b.x0), y0 = floorPixel(b.y0);
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  const int32_t x1 = ceilPixel(b.x1), y1 = ceilPixel(b.y1);
  if (x1 <= x0 || y1 <= y0) return false;
  rect[0] = x0;
  rect[1] = y0;
  rect[2] = x1;
  rect[3] = y1;
  m.e = fixedWrapSub(m.e, fixedFromInt(x0));
  m.f = fixedWrapSub(m.f, fixedFromInt(y0));
  return true;
}

namespace {

// Byte of a Fixed26 component: 255 at 1.0 or more, 0 at 0 or less, else rounded.
uint32_t componentByte(Fixed26 v) { return alphaByte(v); }

void setEmptySoftMask(GState& s, int32_t x0, int32_t y0) {
  releaseSoftMask(s);
  Raster8* empty = new Raster8();
  s.softMask = empty;
  s.softMaskBorrowed = 0;
  s.softMaskX = x0;
  s.softMaskY = y0;
  s.softMaskColour = 0;
}

}  // namespace

void renderSoftMask(RenderDevice* device, FormXObject* group, int32_t luminosity, const Fixed26* backdrop,
                    int32_t backdropCount, PdfFunction* transfer, PdfResources* resources) {
  GState& s = *device->top;
  group->load();
  Matrix m = group->matrix;
  concatMatrix(m, s.ctm);
  FixedRect b = group->bbox;
  transformRect(m, b);
  if (rectIsEmpty(b))
    b = s.clipBox;
  else
    intersectRect(b, s.clipBox);
  const int32_t x0 = floorPixel(b.x0), y0 = floorPixel(b.y0), x1 = ceilPixel(b.x1), y1 = ceilPixel(b.y1);
  m.e = fixedWrapSub(m.e, fixedFromInt(x0));
  m.f = fixedWrapSub(m.f, fixedFromInt(y0));
  // A luminosity mask is the backdrop's luminance wherever its group paints
  // nothing; outside the group's box it is that luminance as given (the
  // transfer function maps what the group's box holds): with a backdrop
  // other than black the mask covers the whole clip box.
  uint32_t g = 0;
  const bool withBackdrop = luminosity && backdrop != nullptr && backdropCount > 0 && group->groupColorSpace != nullptr;
  if (withBackdrop) {
    uint32_t comps[16] = {0};
    for (int32_t i = 0; i < backdropCount && i < 16; i++) comps[i] = componentByte(backdrop[i]);
    g = grayOf(group->groupColorSpace, comps);
  }
  uint8_t table[256];
  const bool mapped = transferTable(transfer, table);
  const uint32_t outside = g;
  int32_t ox0 = x0, oy0 = y0, ox1 = x1, oy1 = y1;
  if (outside != 0) {
    const FixedRect& q = s.clipBox;
    ox0 = floorPixel(q.x0), oy0 = floorPixel(q.y0), ox1 = ceilPixel(q.x1), oy1 = ceilPixel(q.y1);
  }
  if (ox1 <= ox0 || oy1 <= oy0) {
    // The mask meets nothing visible: everything painted later in this
    // state is masked out.
    setEmptySoftMask(s, ox0, oy0);
    return;
  }
  Raster16 v;
  const bool inside = x1 > x0 && y1 > y0;
  if (inside) {
    if (!v.initZeroed(x1 - x0, y1 - y0)) return;
    if (withBackdrop) {
      for (int32_t y = 0; y < v.height; y++) {
        uint8_t* row = v.rowAt(y);
        for (int32_t x = 0; x < v.width; x++) {
          row[2 * x] = static_cast<uint8_t>(g);
          row[2 * x + 1] = 255;
        }
      }
    }
    GrayDevice gray;
    gray.nestingParent = device;
    gray.wholePixels = false;
    gray.setTarget(&v);
    gray.changeTextFlags(0, DEVICE_FLAG_PAGE_CONTENT);
    if (group->content != nullptr) {
      ContentRun run;
      run.matrix = m;
      run.content = group->content;
      run.resources = group->resources != nullptr ? group->resources : resources;
      run.device = &gray;
      replayContent(&run);
    }
  }
  const int channel = luminosity ? 0 : 1;
  Raster8* n = new Raster8();
  if (!n->init(ox1 - ox0, oy1 - oy0)) {
    delete n;
    return;
  }
  releaseSoftMask(s);
  for (int32_t y = 0; y < n->height; y++) memset(n->rowAt(y), static_cast<int>(outside), static_cast<size_t>(n->width));
  if (inside) {
    for (int32_t y = 0; y < v.height; y++) {
      const uint8_t* src = v.rowAt(y);
      uint8_t* dst = n->rowAt(y + y0 - oy0) + (x0 - ox0);
      for (int32_t x = 0; x < v.width; x++) {
        uint32_t m = src[2 * x + channel];
        // A luminosity mask is the group composited over its backdrop (black
        // unless one is given, and then the pixels start opaque): paint at
        // partial alpha counts only that far.
        if (luminosity) m = (m * src[2 * x + 1] + 127) / 255;
        dst[x] = static_cast<uint8_t>(mapped ? table[m] : m);
      }
    }
  }
  s.softMask = n;
  s.softMaskBorrowed = 0;
  s.softMaskX = ox0;
  s.softMaskY = oy0;
  s.softMaskColour = 0;
}

bool groupStartsFromBackdrop(FormXObject* form, const GState& s, uint32_t textFlags) {
  if (form->isolated || s.fill.alpha < 253) return false;
  const bool normal = s.blendMode <= 1;
  // On the page a group under Normal starts from what lies under it, groups
  // inside it or not: a group painted inside under a blend mode of its own
  // (Multiply over text) mixes with that backdrop, not with transparency.
  if ((textFlags & DEVICE_FLAG_PAGE_CONTENT) != 0) return normal;
  return normal || !form->hasNoGroupForms();
}

void removeGroupBackdrop(uint8_t* pixel, const uint8_t* backdrop, int32_t colours) {
  const int32_t ab = backdrop[colours];
  if (ab == 0 || ab == 255) return;
  const int32_t ag = pixel[colours];
  // The group's own alpha a0 from ag = a0 + ab * (1 - a0).
  const int32_t a0 = ag <= ab ? 0 : ((ag - ab) * 255 + (255 - ab) / 2) / (255 - ab);
  if (a0 == 0) {
    for (int32_t i = 0; i <= colours; ++i) pixel[i] = 0;
    return;
  }
  for (int32_t i = 0; i < colours; ++i) {
    const int64_t num = static_cast<int64_t>(ag) * pixel[i] * 255 - static_cast<int64_t>(255 - a0) * ab * backdrop[i];
    const int64_t c = (num + a0 * 255 / 2) / (a0 * 255);
    pixel[i] = static_cast<uint8_t>(c < 0 ? 0 : (c > 255 ? 255 : c));
  }
  pixel[colours] = static_cast<uint8_t>(a0);
}

}  // namespace vex
