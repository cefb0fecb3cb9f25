/*
 * Paints into a raster of two bytes per pixel, gray then alpha. The state's colours are converted
 * to gray when they change and cached with the alphas, so restores and stack swaps have to refresh
 * the cache. fillPath and strokePath map their shape through the CTM and hand it to
 * fillDevicePath, which chooses between solid pixels, a direct scan and a coverage mask joined
 * with the clip and soft masks. The compositing loops then apply the Normal formula or the blend
 * object, and under knockout first put each painted pixel back to its base.
 */
#include "render/draw/gray_device.h"

#include <algorithm>
#include <cstring>

#include "raster/raster16.h"
#include "raster/raster8.h"
#include "render/device/color_access.h"
#include "render/draw/device_paint.h"
#include "render/draw/mask_state.h"
#include "render/draw/pattern_paint.h"

namespace vex {

uint32_t grayOf(const void* space, const uint32_t components[16]) {
  uint8_t gray = 0;
  // A colour that cannot be converted counts as black.
  if (!colourToGray(static_cast<const ColorSpaceBase*>(space), components, &gray)) return 0;
  return gray;
}

GrayDevice::GrayDevice() {
  vex::setBlendMode(blend, 0);
  pathInit(strokeOutline);
  pathInit(scratch_);
  pathInit(devicePath_);
  pathInit(shadeArea_);
}

GrayDevice::~GrayDevice() {
  pathReset(strokeOutline);
  pathReset(scratch_);
  pathReset(devicePath_);
  pathReset(shadeArea_);
}

FixedRect GrayDevice::targetBox() const {
  if (target == nullptr) return {0, 0, 0, 0};
  return {0, 0, fixedFromInt(target->width), fixedFromInt(target->height)};
}

void GrayDevice::setTarget(Raster16* raster) {
  target = raster;
  // Only the top state's box takes the new size; states saved below it keep theirs.
  if (top != nullptr) top->clipBox = targetBox();
}

void GrayDevice::refreshColours() {
  if (top == nullptr) return;
  fillGray = grayOf(top->fill.space, top->fill.components);
  fillAlpha = top->fill.alpha;
  strokeGray = grayOf(top->stroke.space, top->stroke.components);
  strokeAlpha = top->stroke.alpha;
}

void GrayDevice::resetGState() {
  RenderDevice::resetGState();
  fillGray = strokeGray = 0;
  fillAlpha = strokeAlpha = 255;
  if (top != nullptr && target != nullptr) top->clipBox = targetBox();
}

int32_t GrayDevice::restoreState() {
  const int32_t remains = RenderDevice::restoreState();
  // The state that is now on top has its own colours, so the cached ones are reloaded; a result of
  // 0 leaves the cache as it was.
  if (remains) refreshColours();
  return remains;
}

void GrayDevice::replaceStateStack(GState* newTop) {
  RenderDevice::replaceStateStack(newTop);
  // drawFormInPlace ends by putting the caller's stack back through this call, so colours set
  // inside the form do not stay in the cache.
  refreshColours();
}

void GrayDevice::setFillColor(const uint32_t components[16]) {
  RenderDevice::setFillColor(components);
  // Read back from the state, so the base call has to come first.
  if (top != nullptr) fillGray = grayOf(top->fill.space, top->fill.components);
}

void GrayDevice::setStrokeColor(const uint32_t components[16]) {
  RenderDevice::setStrokeColor(components);
  if (top != nullptr) strokeGray = grayOf(top->stroke.space, top->stroke.components);
}

void GrayDevice::setStrokeAlpha(const Fixed26* value) {
  if (top == nullptr || value == nullptr) return;
  // Stored in the state as well as in the cache, since refreshColours reloads the cache from the
  // state.
  top->stroke.alpha = strokeAlpha = alphaByte(*value);
}

void GrayDevice::setFillAlpha(const Fixed26* value) {
  if (top == nullptr || value == nullptr) return;
  top->fill.alpha = fillAlpha = alphaByte(*value);
}

void GrayDevice::beginPage() {
  RenderDevice::beginPage();
  fillGray = strokeGray = 0;
  fillAlpha = strokeAlpha = 255;
}


void GrayDevice::blendPixel(uint8_t* px, uint32_t gray, uint32_t s) {
  if (s == 0) return;
  // An empty pixel has no colour to mix with, so the source is stored unblended.
  if (px[1] == 0) {
    px[0] = static_cast<uint8_t>(gray);
    px[1] = static_cast<uint8_t>(s);
    return;
  }
  // The blend object works on three colour bytes and an alpha, so the gray is repeated in each
  // colour byte.
  uint8_t dst[4] = {px[0], px[0], px[0], px[1]};
  const uint8_t src[4] = {static_cast<uint8_t>(gray), static_cast<uint8_t>(gray), static_cast<uint8_t>(gray),
                          static_cast<uint8_t>(s)};
  blend.pixel(dst, src, dst);
  // The weights add up to 1024, so three equal channels come back unchanged: 200 * 1024 >> 10 is
  // 200.
  px[0] = static_cast<uint8_t>((306u * dst[2] + 601u * dst[1] + 117u * dst[0]) >> 10);
  px[1] = dst[3];
}

// Puts a pixel back to the knockout base, so new paint composites over that and not over earlier
// paint. On false, without a base or outside it, the callers store the paint directly instead of
// compositing it.
bool GrayDevice::resetToKnockoutBase(uint8_t* px, int64_t x, int64_t y) const {
  const Raster16* b = knockoutBase;
  if (b == nullptr || !b->hasPixels() || x < 0 || y < 0 || x >= b->width || y >= b->height) return false;
  const uint8_t* base = b->rowAt(static_cast<int32_t>(y)) + 2 * x;
  px[0] = base[0];
  px[1] = base[1];
  return true;
}

namespace {

// One pixel of a Normal-mode coverage composite: v is alpha x (coverage + 1),
// 0 to 65536. Near-opaque paint replaces the pixel; faint paint leaves it.
inline void coverPixel(uint8_t* px, uint32_t g, uint32_t v) {
  // The limits are whole alpha steps: 65024 is 254 * 256 and 768 is 3 * 256. Alpha 254 and up
  // therefore replaces the pixel, and alpha below 3 leaves it alone.
  if (v > 65023) {
    px[0] = static_cast<uint8_t>(g);
    px[1] = 255;
  } else if (v >= 768) {
    const uint32_t s = v >> 8;
    const uint32_t w = px[1];
    const uint32_t na = s + w - ((s * (w + 1)) >> 8);
    // k is the paint's share of the result in 256ths. With s = 128 over an empty pixel, na is 128
    // and k is 256, so g is taken whole; over an opaque pixel na is 255 and k is 128, about half.
    // As s is at least 3 here, na cannot be 0.
    const uint32_t k = (s * 256) / na;
    px[0] = static_cast<uint8_t>((px[0] * (256 - k) + k * g) >> 8);
    px[1] = static_cast<uint8_t>(na);
  }
}

}  // namespace

void GrayDevice::fillPixelRect(const FixedRect& b, uint32_t g, uint32_t a) {
  if (target == nullptr || !target->hasPixels()) return;
  // Bounds are rounded outward and then cut to the raster: a bar from y = 3.2 to 3.6 fills the
  // whole of row 3.
  const int64_t l = std::max<int64_t>(0, floorPixel(b.x0)), t = std::max<int64_t>(0, floorPixel(b.y0));
  const int64_t r = std::min<int64_t>(target->width, ceilPixel(b.x1));
  const int64_t btm = std::min<int64_t>(target->height, ceilPixel(b.y1));
  if (r <= l || btm <= t) return;
  // Without a state the mode is 1, which like 0 is treated as Normal.
  const int32_t mode = top != nullptr ? top->blendMode : 1;
  const bool normal = mode <= 1;
  if (!normal && blend.mode != mode) vex::setBlendMode(blend, mode);
  for (int64_t j = t; j < btm; j++) {
    uint8_t* px = target->rowAt(static_cast<int32_t>(j)) + 2 * l;
    for (int64_t i = l; i < r; i++, px += 2) {
      if (knockout && !resetToKnockoutBase(px, i, j)) {
        px[0] = static_cast<uint8_t>(g);
        px[1] = static_cast<uint8_t>(a);
      } else if (normal)
        coverPixel(px, g, a * 256);
      else
        blendPixel(px, g, a);
    }
  }
  blank = 0;
}

void GrayDevice::compositeCoverage(int32_t x, int32_t y, const Raster8& m, uint32_t g, uint32_t a) {
  if (a < 2 || target == nullptr || !target->hasPixels() || !m.hasPixels()) return;
  // The bounds are 64-bit so that adding the mask's size to a far-off position cannot overflow.
  const int64_t l = x < 0 ? 0 : x, t = y < 0 ? 0 : y;
  const int64_t r = std::min<int64_t>(static_cast<int64_t>(x) + m.width, target->width);
  const int64_t b = std::min<int64_t>(static_cast<int64_t>(y) + m.height, target->height);
  if (r <= l || b <= t) return;
  const int32_t mode = top != nullptr ? top->blendMode : 1;
  const bool normal = mode <= 1;
  if (!normal && blend.mode != mode) vex::setBlendMode(blend, mode);
  for (int64_t j = t; j < b; j++) {
    const uint8_t* mrow = m.rowAt(static_cast<int32_t>(j - y));
    uint8_t* row = target->rowAt(static_cast<int32_t>(j));
    for (int64_t i = l; i < r; i++) {
      // The added 1 makes full coverage 256, so alpha 200 gives 51200 and v >> 8 is 200 again. At
      // coverage 0, v is at most 255, which coverPixel drops and which reaches blendPixel as 0.
      const uint32_t v = a * (mrow[i - x] + 1u);
      uint8_t* px = row + 2 * i;
      // Uncovered pixels are skipped before the reset, or the base would wipe out earlier paint
      // around the shape.
      if (knockout && mrow[i - x] < 2) continue;
      if (knockout && !resetToKnockoutBase(px, i, j)) {
        px[0] = static_cast<uint8_t>(g);
        px[1] = static_cast<uint8_t>(v >> 8);
      } else if (normal)
        coverPixel(px, g, v);
      else
        blendPixel(px, g, v >> 8);
    }
  }
  blank = 0;
}

void GrayDevice::compositeGrayRaster(int32_t x, int32_t y, const Raster16& src) {
  if (target == nullptr || !target->hasPixels() || !src.hasPixels()) return;
  const int64_t l = x < 0 ? 0 : x, t = y < 0 ? 0 : y;
  const int64_t r = std::min<int64_t>(static_cast<int64_t>(x) + src.width, target->width);
  const int64_t b = std::min<int64_t>(static_cast<int64_t>(y) + src.height, target->height);
  if (r <= l || b <= t) return;
  const int32_t mode = top != nullptr ? top->blendMode : 1;
  const bool normal = mode <= 1;
  if (!normal && blend.mode != mode) vex::setBlendMode(blend, mode);
  for (int64_t j = t; j < b; j++) {
    const uint8_t* srow = src.rowAt(static_cast<int32_t>(j - y));
    uint8_t* row = target->rowAt(static_cast<int32_t>(j));
    for (int64_t i = l; i < r; i++) {
      const uint8_t* sp = srow + 2 * (i - x);
      uint8_t* px = row + 2 * i;
      const uint32_t ta = sp[1], tg = sp[0];
      if (knockout) {
        // A source pixel without alpha is outside the shape and must not knock out what is there.
        if (ta == 0) continue;
        if (!resetToKnockoutBase(px, i, j)) {
          px[0] = static_cast<uint8_t>(tg);
          px[1] = static_cast<uint8_t>(ta);
          continue;
        }
      }
      if (!normal) {
        blendPixel(px, tg, ta);
        continue;
      }
      // Unlike coverPixel, this keeps the source's own alpha: 254 stays 254 and is not raised to
      // 255.
      if (ta > 253) {
        px[0] = static_cast<uint8_t>(tg);
        px[1] = static_cast<uint8_t>(ta);
      } else if (ta > 2) {
        const uint32_t w = px[1];
        const uint32_t na = ta + w - ((ta * (w + 1)) >> 8);
        const uint32_t k = (ta * 256) / na;
        px[0] = static_cast<uint8_t>(((256 - k) * px[0] + k * tg) >> 8);
        px[1] = static_cast<uint8_t>(na);
      }
    }
  }
  blank = 0;
}

// Scans straight into the raster without looking at the state's clip or soft mask. Callers use it
// when the clip box leaves the path whole to within a pixel, or after cutting a rectangle to that
// box.
void GrayDevice::fillDirect(const PathData& path, const FixedRect& b, uint32_t g, uint32_t a, bool nonzero) {
  if (target == nullptr || !target->hasPixels()) return;
  const Fixed26 w26 = fixedFromInt(target->width), h26 = fixedFromInt(target->height);
  if (b.y1 <= 0 || b.y0 >= h26 || b.x1 <= 0 || b.x0 >= w26) return;
  const int32_t y0 = std::max(0, floorPixel(b.y0)), y1 = std::min(target->height, ceilPixel(b.y1));
  const int32_t x0 = std::max(0, floorPixel(b.x0)), x1 = std::min(target->width, ceilPixel(b.x1));
  if (y0 >= y1 || x0 >= x1) return;
  scanConverter.clear();
  scanConverter.reset(x0 * 128, y0 * 128, y1 - y0);
  scanConverter.setColumnLimit(target->width - x0);
  scanConverter.addPath(path, 0);
  const int32_t origin[2] = {x0, y0};
  if (nonzero)
    scanConverter.fillGrayNonZero(*target, origin, g, a);
  else
    scanConverter.fillGrayEvenOdd(*target, origin, g, a);
  blank = 0;
}

void GrayDevice::fillDevicePath(const PathData& path, uint32_t g, uint32_t a, bool nonzero) {
  if (target == nullptr || top == nullptr || path.count < 2) return;
  GState& s = *top;
  const FixedRect& c = s.clipBox;
  FixedRect b = path.bbox;
  const bool rectangle = isAxisRectangle(path);
  const bool normal = s.blendMode <= 1;
  if (s.clipMask != nullptr) {
    intersectRect(b, maskRect(s.clipMask, s.clipMaskX, s.clipMaskY));
  } else {
    // The pixel of slack lets a path that barely sticks out of the clip still take the short
    // routes below.
    const bool inside = b.x0 >= fixedWrapSub(c.x0, FIXED26_ONE) && b.x1 <= fixedWrapAdd(c.x1, FIXED26_ONE) &&
                        b.y0 >= fixedWrapSub(c.y0, FIXED26_ONE) && b.y1 <= fixedWrapAdd(c.y1, FIXED26_ONE);
    // A clip box as large as the raster counts as no clip, since the raster's bounds already limit
    // the fill.
    const bool whole = ceilPixel(fixedWrapSub(c.x1, c.x0)) >= target->width &&
                       ceilPixel(fixedWrapSub(c.y1, c.y0)) >= target->height;
    // An axis-aligned rectangle (not a glyph) covers whole pixels, as on the
    // colour device: a hairline rule or a thin bar stays one solid pixel
    // wide instead of a faint anti-aliased row.
    if (wholePixels && s.softMask == nullptr && (inside || whole) && rectangle && b.x0 < b.x1 && b.y0 < b.y1 &&
        (textFlags & TEXT_FLAG_SHOWING) == 0) {
      fillPixelRect(b, g, a);
      return;
    }
    // The direct scan is given only gray and alpha, so a blend mode, knockout or a soft mask has
    // to go through a coverage mask.
    if (s.softMask == nullptr && normal && !knockout && (inside || whole)) {
      fillDirect(path, path.bbox, g, a, nonzero);
      return;
    }
    intersectRect(b, c);
  }
  if (s.softMask != nullptr) {
    intersectRect(b, maskRect(s.softMask, s.softMaskX, s.softMaskY));
  } else if (rectangle && s.clipMask == nullptr && normal && !knockout) {
    intersectRect(b, c);
    if (rectIsEmpty(b)) return;
    PathData box;
    pathInit(box);
    appendRectToPath(box, b);
    fillDirect(box, b, g, a, true);
    pathReset(box);
    return;
  }
  const int32_t x0 = floorPixel(b.x0), x1 = ceilPixel(b.x1), y0 = floorPixel(b.y0), y1 = ceilPixel(b.y1);
  if (x0 >= x1 || y0 >= y1) return;
  Raster8 m;
  if (!m.init(x1 - x0, y1 - y0)) return;
  scanPathToMask(scanConverter, path, nonzero, x0, y0, m);
  const int32_t origin[2] = {x0, y0};
  // The clip mask or the clip box limits the coverage, not both: once a mask exists,
  // clipStateToPath draws later rectangles into it as well.
  if (s.clipMask != nullptr)
    m.multiplyMask(s.clipMask, s.clipMaskX - x0, s.clipMaskY - y0);
  else
    m.intersectRect(c, origin);
  if (s.softMask != nullptr) m.intersectMask(s.softMask, s.softMaskX - x0, s.softMaskY - y0);
  compositeCoverage(x0, y0, m, g, a);
}

void GrayDevice::fillPath(PathData* path, int32_t nonzero, int32_t addToTextClip) {
  if (path == nullptr || path->nodes == nullptr || path->count < 3 || top == nullptr) return;
  if (!(path->bbox.x0 < path->bbox.x1) || !(path->bbox.y0 < path->bbox.y1)) return;
  FixedRect box = path->bbox;
  transformRect(top->ctm, box);
  intersectRect(box, top->clipBox);
  if (rectIsEmpty(box)) return;
  if (top->fill.pattern != nullptr) {
    const uint32_t colour = (fillAlpha << 24) | (fillGray << 16) | (fillGray << 8) | fillGray;
    if (paintWithPattern(*this, path, nonzero != 0, false, colour, devicePath_) && addToTextClip) {
      // devicePath_ was lent to the pattern painter, so the mapped path is built afresh for the
      // text clip.
      copyPath(*path, devicePath_);
      transformPath(devicePath_, top->ctm);
      appendToTextClip(textClipPath, devicePath_);
    }
    return;
  }
  // A pattern space with no pattern set gives no colour to paint with; the text clip is not
  // extended either.
  if (spaceIsPattern(top->fill.space)) return;
  // At alpha 2 even full coverage gives 512, below the 768 coverPixel needs, so nothing is
  // scanned.
  if (fillAlpha <= 2) return;
  copyPath(*path, devicePath_);
  transformPath(devicePath_, top->ctm);
  if (devicePath_.count < 2) return;
  // Exact edges are asked for while text is showing. The flag is cleared after the fill because
  // clipPath scans through the same converter and relies on it being off.
  scanConverter.exactEdges = (textFlags & TEXT_FLAG_SHOWING) != 0;
  fillDevicePath(devicePath_, fillGray, fillAlpha, nonzero != 0);
  scanConverter.exactEdges = 0;
  if (addToTextClip) appendToTextClip(textClipPath, devicePath_);
}

void GrayDevice::strokePath(PathData* path, int32_t addToTextClip) {
  if (path == nullptr || path->nodes == nullptr || path->count < 2 || top == nullptr) return;
  Fixed26 width = top->stroke.lineWidth;
  if (!adjustStrokeWidth(*path, top->ctm, width, top->clipBox)) return;
  if (top->stroke.pattern != nullptr) {
    // No batch callback is passed: the pattern painter takes the whole outline as one path.
    buildStrokeOutline(*path, *top, width, scratch_, strokeOutline);
    if (strokeOutline.count < 2) return;
    const bool tiling = static_cast<PdfPattern*>(top->stroke.pattern)->patternType == PATTERN_TILING;
    const uint32_t colour = (strokeAlpha << 24) | (strokeGray << 16) | (strokeGray << 8) | strokeGray;
    if (!paintWithPattern(*this, &strokeOutline, true, true, colour, devicePath_) || !addToTextClip) return;
    // Under a tiling pattern the text clip gets the path itself, under other patterns the stroke's
    // outline.
    copyPath(tiling ? *path : strokeOutline, devicePath_);
    transformPath(devicePath_, top->ctm);
    appendToTextClip(textClipPath, devicePath_);
    return;
  }
  if (spaceIsPattern(top->stroke.space)) return;
  if (strokeAlpha < 3) return;
  scanConverter.exactEdges = 1;
  fillStrokeOutline(*path, *top, width, scratch_, strokeOutline, [&](PathData& outline) {
    // The outline is built in user space and mapped only now, so a CTM that scales unevenly
    // stretches the line's thickness too.
    transformPath(outline, top->ctm);
    // Filled nonzero, so places where the outline overlaps itself in the same direction stay
    // painted.
    fillDevicePath(outline, strokeGray, strokeAlpha, true);
    if (addToTextClip) appendToTextClip(textClipPath, outline);
  });
  scanConverter.exactEdges = 0;
}

void GrayDevice::clipPath(PathData* path, int32_t nonzero) {
  if (path == nullptr || path->nodes == nullptr || path->count == 0 || top == nullptr) return;
  // The mask is not deferred here, because fillDevicePath reads only the finished clipMask. A path
  // without nodes has already returned and leaves the clip as it was, while one or two nodes empty
  // it.
  clipStateToPath(*top, *path, devicePath_, nonzero != 0, scanConverter, targetBox());
}

}  // namespace vex
