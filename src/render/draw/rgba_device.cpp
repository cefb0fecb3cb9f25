/*
 * Paints fills and strokes into a bitmap device, keeping two packed colour words in step with the
 * graphics state on top of the stack. Paths arrive in user space; after early rejection they go to
 * pattern painting or are mapped by the CTM and handed to fillDevicePath, which picks a direct
 * fill or builds a coverage mask. Clips are recorded in the state and consulted there. The scan
 * converter and the scratch paths are shared between calls, so a fill that sets exactEdges must
 * clear it afterwards, and prepareBlend must run before the bitmap is painted.
 */
#include "render/draw/rgba_device.h"

#include <cstring>

#include "raster/bitmap_device.h"
#include "raster/raster8.h"
#include "render/device/color_access.h"
#include "render/draw/device_paint.h"
#include "render/draw/mask_state.h"
#include "render/draw/pattern_paint.h"

namespace vex {

// Packs blue into the low byte and alpha into the high one: B 0x10, G 0x20, R 0x30 with alpha 0x80
// give 0x80302010.
uint32_t colourWord(const void* space, const uint32_t components[16], uint32_t alpha) {
  uint8_t bgra[4] = {0, 0, 0, 0};
  if (!colourToBgra(static_cast<const ColorSpaceBase*>(space), components, bgra)) return 0;
  return static_cast<uint32_t>(bgra[0]) | (static_cast<uint32_t>(bgra[1]) << 8) |
         (static_cast<uint32_t>(bgra[2]) << 16) | ((alpha & 0xFF) << 24);
}

RgbaDevice::RgbaDevice(BitmapDeviceBase* bitmap, int32_t mode) : bitmapDevice(bitmap), imageMode(mode) {
  pathInit(strokeOutline);
  pathInit(scratch_);
  pathInit(devicePath_);
  pathInit(shadeArea_);
  if (top != nullptr) top->clipBox = bitmapBox();
}

RgbaDevice::~RgbaDevice() {
  pathReset(strokeOutline);
  pathReset(scratch_);
  pathReset(devicePath_);
  pathReset(shadeArea_);
}

// Without a bitmap the box is empty, so fillPath finds no overlap with the clip and returns early.
FixedRect RgbaDevice::bitmapBox() const {
  if (bitmapDevice == nullptr) return {0, 0, 0, 0};
  return {0, 0, fixedFromInt(bitmapDevice->width), fixedFromInt(bitmapDevice->height)};
}

void RgbaDevice::refreshColours() {
  if (top == nullptr) return;
  fillArgb = colourWord(top->fill.space, top->fill.components, top->fill.alpha);
  strokeArgb = colourWord(top->stroke.space, top->stroke.components, top->stroke.alpha);
}

void RgbaDevice::endRun() {
  RenderDevice::endRun();
  if (bitmapDevice != nullptr) bitmapDevice->flush();
}

void RgbaDevice::resetGState() {
  RenderDevice::resetGState();
  fillArgb = strokeArgb = 0xFF000000;
  if (top != nullptr) top->clipBox = bitmapBox();
}

// The colour words live in the device, not in the saved state, so they are computed again from the
// state that is now on top.
int32_t RgbaDevice::restoreState() {
  const int32_t remains = RenderDevice::restoreState();
  if (remains) refreshColours();
  return remains;
}

void RgbaDevice::replaceStateStack(GState* newTop) {
  RenderDevice::replaceStateStack(newTop);
  refreshColours();
}

void RgbaDevice::setFillColor(const uint32_t components[16]) {
  RenderDevice::setFillColor(components);
  if (top != nullptr) fillArgb = colourWord(top->fill.space, top->fill.components, top->fill.alpha);
}

void RgbaDevice::setStrokeColor(const uint32_t components[16]) {
  RenderDevice::setStrokeColor(components);
  if (top != nullptr) strokeArgb = colourWord(top->stroke.space, top->stroke.components, top->stroke.alpha);
}

// Swaps just the top byte and spares a colour conversion: 0xFF302010 with alpha byte 0x80 becomes
// 0x80302010.
void RgbaDevice::setStrokeAlpha(const Fixed26* value) {
  if (top == nullptr || value == nullptr) return;
  top->stroke.alpha = alphaByte(*value);
  strokeArgb = (strokeArgb & 0xFFFFFF) | (top->stroke.alpha << 24);
}

void RgbaDevice::setFillAlpha(const Fixed26* value) {
  if (top == nullptr || value == nullptr) return;
  top->fill.alpha = alphaByte(*value);
  fillArgb = (fillArgb & 0xFFFFFF) | (top->fill.alpha << 24);
}

void RgbaDevice::beginPage() {
  RenderDevice::beginPage();
  fillArgb = strokeArgb = 0xFF000000;
}


// The bitmap device holds its own blend mode, which is brought up to date before painting rather
// than at each state change.
void RgbaDevice::prepareBlend() {
  if (bitmapDevice != nullptr && top != nullptr) bitmapDevice->setBlendMode(top->blendMode);
}

// Tries the cheapest route first: straight into the bitmap when no mask applies, then a rectangle
// cut to the clip box, and last a coverage mask combined with clip and soft mask. The darken flag
// rules out both direct routes.
void RgbaDevice::fillDevicePath(const PathData& path, uint32_t colour, bool nonzero) {
  if (bitmapDevice == nullptr || top == nullptr || path.count < 2) return;
  GState& s = *top;
  const bool rectangle = isAxisRectangle(path);
  const FixedRect& b = path.bbox;
  const FixedRect& q = s.clipBox;
  const bool darken = (bitmapDevice->flags & BitmapDeviceBase::kDarken) != 0;
  if (!darken && s.clipMask == nullptr && s.deferredClip == nullptr && s.softMask == nullptr) {
    // One pixel of overhang still counts as inside: with a clip from 10 to 50, a path from 9.5 to
    // 50.5 passes.
    const bool inside = b.x0 >= fixedWrapSub(q.x0, FIXED26_ONE) && b.y0 >= fixedWrapSub(q.y0, FIXED26_ONE) &&
                        b.x1 <= fixedWrapAdd(q.x1, FIXED26_ONE) && b.y1 <= fixedWrapAdd(q.y1, FIXED26_ONE);
    const bool wholeBitmap = ceilPixel(fixedWrapSub(q.x1, q.x0)) >= bitmapDevice->width &&
                             ceilPixel(fixedWrapSub(q.y1, q.y0)) >= bitmapDevice->height;
    if (inside || wholeBitmap) {
      if (b.x0 < b.x1 && b.y0 < b.y1 && rectangle && (textFlags & TEXT_FLAG_SHOWING) == 0) {
        bitmapDevice->fillRect(&b, &colour);
        return;
      }
      // A zero result means the bitmap device did not take the path, and the slower routes below
      // get their turn.
      const int32_t done = nonzero ? bitmapDevice->fillPathNonZero(&path, &b, &scanConverter, &colour)
                                   : bitmapDevice->fillPathEvenOdd(&path, &b, &scanConverter, &colour);
      if (done) return;
    }
  }
  // Under a deferred clip only the part of its mask below the path is made.
  const Raster8* clip = s.clipMask;
  int32_t clipX = s.clipMaskX, clipY = s.clipMaskY;
  Raster8 part;
  if (s.deferredClip != nullptr) {
    const int32_t* d = s.deferredRect;
    // The path's box rounded outward to pixels, then cut to the deferred clip's rectangle: 10.3 to
    // 20.2 becomes 10 to 21, and a rectangle ending at 15 leaves 10 to 15.
    const int32_t bounds[4] = {floorPixel(b.x0) > d[0] ? floorPixel(b.x0) : d[0],
                               floorPixel(b.y0) > d[1] ? floorPixel(b.y0) : d[1],
                               ceilPixel(b.x1) < d[2] ? ceilPixel(b.x1) : d[2],
                               ceilPixel(b.y1) < d[3] ? ceilPixel(b.y1) : d[3]};
    if (bounds[2] <= bounds[0] || bounds[3] <= bounds[1]) return;
    // When the part cannot be made nothing is painted, since going on would ignore the clip.
    if (!deferredClipPart(s, scanConverter, bounds, part)) return;
    clip = &part;
    clipX = bounds[0];
    clipY = bounds[1];
  }
  FixedRect r = b;
  intersectRect(r, clip != nullptr ? maskRect(clip, clipX, clipY) : q);
  if (s.softMask != nullptr) {
    intersectRect(r, maskRect(s.softMask, s.softMaskX, s.softMaskY));
  } else if (rectangle && clip == nullptr) {
    r = b;
    intersectRect(r, q);
    if (rectIsEmpty(r)) return;
    if (!darken) {
      PathData box;
      pathInit(box);
      pathMoveTo(box, r.x0, r.y0);
      pathLineTo(box, r.x1, r.y0);
      pathLineTo(box, r.x1, r.y1);
      pathLineTo(box, r.x0, r.y1);
      pathClose(box);
      const int32_t done = bitmapDevice->fillPathNonZero(&box, &r, &scanConverter, &colour);
      pathReset(box);
      if (done) return;
    }
  }
  // Rounded outward so that partly covered edge pixels get a place in the mask: 2.4 to 5.1 becomes
  // 2 to 6, four pixels.
  const int32_t x0 = floorPixel(r.x0), y0 = floorPixel(r.y0), x1 = ceilPixel(r.x1), y1 = ceilPixel(r.y1);
  if (x1 <= x0 || y1 <= y0) return;
  Raster8 m;
  if (!m.init(x1 - x0, y1 - y0)) return;
  const int32_t origin[2] = {x0, y0};
  if (rectangle) {
    for (int32_t y = 0; y < m.height; y++) memset(m.rowAt(y), 255, static_cast<size_t>(m.width));
    m.intersectRect(r, origin);
  } else {
    scanPathToMask(scanConverter, path, nonzero, x0, y0, m);
  }
  // Offsets are relative to the new mask: a clip mask at device x 100 under a mask starting at 103
  // is passed as -3.
  if (clip != nullptr)
    m.multiplyMask(clip, clipX - x0, clipY - y0);
  else
    m.intersectRect(q, origin);
  if (s.softMask != nullptr) m.intersectMask(s.softMask, s.softMaskX - x0, s.softMaskY - y0);
  bitmapDevice->fillMask(origin, &m, &colour);
}

void RgbaDevice::fillPath(PathData* path, int32_t nonzero, int32_t addToTextClip) {
  if (path == nullptr || path->nodes == nullptr || path->count < 3 || top == nullptr) return;
  if (!(path->bbox.x0 < path->bbox.x1) || !(path->bbox.y0 < path->bbox.y1)) return;
  FixedRect box = path->bbox;
  transformRect(top->ctm, box);
  intersectRect(box, top->clipBox);
  if (rectIsEmpty(box)) return;
  prepareBlend();
  if (top->fill.pattern != nullptr) {
    // Pattern painting does not pass through fillDevicePath with this path, so the postponed clip
    // mask has to be made beforehand.
    applyDeferredClip(*top, scanConverter);
    if (paintWithPattern(*this, path, nonzero != 0, false, fillArgb, devicePath_) && addToTextClip) {
      // Mapped afresh, because devicePath_ was lent out as scratch and tiling cells may have drawn
      // other paths through it.
      copyPath(*path, devicePath_);
      transformPath(devicePath_, top->ctm);
      appendToTextClip(textClipPath, devicePath_);
    }
    return;
  }
  if (spaceIsPattern(top->fill.space)) return;
  // An alpha of 2 or less out of 255 is treated as invisible.
  if ((fillArgb >> 24) <= 2) return;
  copyPath(*path, devicePath_);
  transformPath(devicePath_, top->ctm);
  const uint32_t overprint = beginOverprint(false);
  scanConverter.exactEdges = (textFlags & TEXT_FLAG_SHOWING) != 0;
  fillDevicePath(devicePath_, fillArgb, nonzero != 0);
  scanConverter.exactEdges = 0;
  endOverprint(overprint);
  if (addToTextClip) appendToTextClip(textClipPath, devicePath_);
}

void RgbaDevice::strokePath(PathData* path, int32_t addToTextClip) {
  if (path == nullptr || path->nodes == nullptr || path->count < 2 || top == nullptr) return;
  Fixed26 width = top->stroke.lineWidth;
  if (!adjustStrokeWidth(*path, top->ctm, width, top->clipBox)) return;
  prepareBlend();
  if (top->stroke.pattern != nullptr) {
    applyDeferredClip(*top, scanConverter);
    // The outline stays in user space here, as paintWithPattern applies the CTM itself.
    buildStrokeOutline(*path, *top, width, scratch_, strokeOutline);
    if (strokeOutline.count < 2) return;
    // Read before painting, while the pattern is still in the state; paintWithPattern takes a
    // tiling pattern out during its cells.
    const bool tiling = static_cast<PdfPattern*>(top->stroke.pattern)->patternType == PATTERN_TILING;
    if (!paintWithPattern(*this, &strokeOutline, true, true, strokeArgb, devicePath_) || !addToTextClip) return;
    // A tiling stroke adds the path itself to the text clip, a shading
    // stroke its outline.
    copyPath(tiling ? *path : strokeOutline, devicePath_);
    transformPath(devicePath_, top->ctm);
    appendToTextClip(textClipPath, devicePath_);
    return;
  }
  if (spaceIsPattern(top->stroke.space)) return;
  if ((strokeArgb >> 24) < 3) return;
  const uint32_t overprint = beginOverprint(true);
  scanConverter.exactEdges = 1;
  // The outline is mapped after it is built, so the pen is scaled with the path: under a CTM that
  // doubles x alone, a line of width 1 is 2 pixels thick when vertical and 1 when horizontal.
  fillStrokeOutline(*path, *top, width, scratch_, strokeOutline, [&](PathData& outline) {
    transformPath(outline, top->ctm);
    fillDevicePath(outline, strokeArgb, true);
    if (addToTextClip) appendToTextClip(textClipPath, outline);
  });
  scanConverter.exactEdges = 0;
  endOverprint(overprint);
}

void RgbaDevice::clipPath(PathData* path, int32_t nonzero) {
  // A path without nodes leaves the clip as it was instead of clipping everything away.
  if (path == nullptr || path->nodes == nullptr || path->count == 0 || top == nullptr) return;
  // The mask waits for what is drawn under the clip: paths filled or stroked
  // under it take only their own part of it (one clip per path of a map
  // would otherwise draw a page-size mask for each).
  clipStateToPath(*top, *path, devicePath_, nonzero != 0, scanConverter, bitmapBox(), true);
}

}  // namespace vex
