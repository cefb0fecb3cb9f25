/*
 * Paints the paragraphs that layout has built and answers index-based queries on them. A paragraph
 * character holds an item index and an entry index; itemOf resolves the pair, and charAt adds the
 * paragraph bounds and the laidOut check. drawReflow walks the paragraphs downward with a running
 * y, sends a picture paragraph to drawPicture, and builds, fills and strokes a path for glyphs.
 * Layout must have run on the device first: without it drawing returns at once and the queries
 * report 0, -1 or false.
 */
#include "text/reflow/reflow_draw.h"

#include <utility>

#include "base/path.h"
#include "color/images/pdf_image.h"
#include "fonts/pdf_font.h"
#include "raster/bitmap_device.h"
#include "raster/raster32.h"
#include "render/content/image_access.h"
#include "render/draw/image_paint.h"
#include "render/stroke/flatten_path.h"
#include "render/stroke/stroker.h"
#include "render/text/font_access.h"
#include "text/reflow/page_reflower.h"

namespace vex {

namespace {


// Null when either index is out of range, so callers that get an item may use entries[c.entry]
// without another check.
const ReflowItem* itemOf(const PageReflower* dev, const ReflowChar& c) {
  if (c.item < 0 || c.item >= dev->items.size()) return nullptr;
  const ReflowItem& item = dev->items[c.item];
  return c.entry >= 0 && c.entry < item.entries.size() ? &item : nullptr;
}

// The result points into the paragraph's own array, so it holds until the paragraphs are released
// or laid out again.
const ReflowChar* charAt(const PageReflower* dev, int32_t paragraph, int32_t index) {
  if (dev == nullptr || !dev->laidOut || paragraph < 0 || paragraph >= dev->paragraphs.size()) return nullptr;
  const ReflowParagraph& p = dev->paragraphs[paragraph];
  if (index < 0 || index >= p.chars.size()) return nullptr;
  const ReflowChar* c = &p.chars[index];
  return itemOf(dev, *c) != nullptr ? c : nullptr;
}

int64_t roundPixels(Fixed26 v) { return fixedRound(v); }

void drawPicture(PageReflower* dev, BitmapDeviceBase* target, const ReflowParagraph& p, const ReflowEntry& e,
                 Fixed26 originX, Fixed26 y) {
  int64_t h = roundPixels(p.height);
  if (e.charCode == kPictureImage) {
    PdfImage* image = static_cast<PdfImage*>(e.object);
    if (image == nullptr) return;
    int32_t reduce = 1;
    // The size can be unknown until the image is loaded, and the reduction below needs it.
    if (image->width <= 0) loadImage(image);
    // A picture is drawn h pixels high: a JPEG far larger than that is
    // decoded smaller by the JPEG decoder, as the page's own drawing does.
    if (image->width > 0 && image->height > 0) {
      const int64_t drawnHeight = h < 1 ? 1 : h;
      // The width follows the aspect ratio at the drawn height: 2000 by 1000 pixels shown 100 high
      // gives 200. Both sizes are kept between 1 and 0x1000000 before they enter the matrix.
      const int64_t drawnWidth = static_cast<int64_t>(image->width) * drawnHeight / image->height;
      Matrix shown{};
      shown.a = fixedFromInt(static_cast<int32_t>(drawnWidth < 1 ? 1 : drawnWidth > 0x1000000 ? 0x1000000 : drawnWidth));
      shown.d = fixedFromInt(static_cast<int32_t>(drawnHeight > 0x1000000 ? 0x1000000 : drawnHeight));
      reduce = colourDecodeReduction(image, shown, 1);
      keepFineEnoughColour(image, reduce);
    }
    // Charged once decoded, by what the decode added.
    const uint64_t before = estimateCachedBytes(image);
    Raster32* bitmap = decodeImageReduced(image, reduce);
    const uint64_t after = estimateCachedBytes(image);
    // An image whose data was already cached adds nothing here, so drawing it again does not
    // charge it twice.
    if (after > before) dev->imageBytes += after - before;
    if (bitmap != nullptr && bitmap->width > 0 && bitmap->height > 0 && bitmap->pixels != nullptr) {
      // The ratio comes from the decoded bitmap, which may be smaller than the image: 400 by 200
      // at h = 50 gives w = 100.
      int64_t w = static_cast<int64_t>(bitmap->width) * h / bitmap->height;
      if (h < 1) h = 1;
      if (w < 1) w = 1;
      FixedRect r{originX, y, fixedWrapAdd(originX, fixedFromInt(static_cast<int32_t>(w > INT32_MAX ? INT32_MAX : w))),
                  fixedWrapAdd(y, fixedFromInt(static_cast<int32_t>(h > INT32_MAX ? INT32_MAX : h)))};
      // Bit 1 swaps the left and right edges and bit 2 the upper and lower ones, which hands
      // drawRaster a mirrored rectangle.
      if (e.info & 1) std::swap(r.x0, r.x1);
      if (e.info & 2) std::swap(r.y0, r.y1);
      target->drawRaster(&r, 1, bitmap);
    }
    // Tested after drawRaster, since the bitmap may belong to the data being released. Over the
    // budget, this picture's data is given up, not that of earlier ones.
    if (dev->imageBytes > kReflowImageBudget) {
      // Given back: what the release frees, never more than was counted.
      const uint64_t held = estimateCachedBytes(image);
      releaseImageData(image);
      const uint64_t left = estimateCachedBytes(image);
      const uint64_t freed = held > left ? held - left : 0;
      dev->imageBytes = dev->imageBytes > freed ? dev->imageBytes - freed : 0;
    }
    return;
  }
  Raster32* raster = static_cast<Raster32*>(e.object);
  if (raster == nullptr || raster->width <= 0 || raster->height <= 0 || raster->pixels == nullptr) return;
  int64_t w = static_cast<int64_t>(raster->width) * h / raster->height;
  if (h < 1) h = 1;
  if (w < 1) w = 1;
  // Form bitmaps hold device space with y upward: drawn mirrored top to bottom.
  FixedRect r{originX, fixedWrapAdd(y, fixedFromInt(static_cast<int32_t>(h > INT32_MAX ? INT32_MAX : h))),
              fixedWrapAdd(originX, fixedFromInt(static_cast<int32_t>(w > INT32_MAX ? INT32_MAX : w))), y};
  target->drawRaster(&r, 1, raster);
}

}  // namespace

void drawReflow(PageReflower* dev, BitmapDeviceBase* target, const FixedPoint& origin) {
  if (dev == nullptr || target == nullptr || !dev->laidOut) return;
  Fixed26 y = origin.y;
  // Carried from one paragraph to the next, so the face is set up again only when the style index
  // changes. -1 matches no index, which makes the first glyph apply its style.
  int32_t previousStyle = -1;
  GlyphPlacement placement;
  pathInit(placement.glyphPath);
  PathData flat, outline;
  pathInit(flat);
  pathInit(outline);
  for (const ReflowParagraph& p : dev->paragraphs) {
    if (!p.chars.empty()) {
      const ReflowItem* first = itemOf(dev, p.chars[0]);
      // Layout gives a picture item a paragraph of its own, so the first character decides for the
      // whole paragraph.
      if (first != nullptr && first->isPicture()) {
        drawPicture(dev, target, p, first->entries[0], origin.x, y);
      } else {
        for (const ReflowChar& c : p.chars) {
          const ReflowItem* item = itemOf(dev, c);
          if (item == nullptr) continue;
          const ReflowEntry& e = item->entries[c.entry];
          if (e.styleIndex >= dev->styles.size()) continue;
          const ReflowStyle& s = dev->styles[e.styleIndex];
          if (s.font == nullptr) continue;
          if (e.styleIndex != previousStyle) {
            applyFaceStyle(s.font);
            previousStyle = e.styleIndex;
          }
          emptyPath(placement.glyphPath);
          placement.scaleX = s.width;
          // Negated because glyph outlines grow upward while y on the target grows downward.
          placement.scaleY = fixedWrapNeg(s.height);
          placement.x = fixedWrapAdd(origin.x, c.x);
          // c.y counts from the paragraph's top, so the running y is added to it.
          placement.y = fixedWrapAdd(y, c.y);
          getGlyphPath(s.font, e.charCode, e.unicode, &placement);
          PathData& path = placement.glyphPath;
          // Modes 1 and 5 stroke without filling; 2 and 6 fill first and stroke afterwards, so the
          // outline lies over the fill.
          const bool stroke = s.renderMode == 1 || s.renderMode == 5 || s.renderMode == 2 || s.renderMode == 6;
          const bool fill = !(s.renderMode == 1 || s.renderMode == 5);
          if (fill && path.count > 0) target->fillPathNonZero(&path, &path.bbox, &dev->scanConverter, &s.fillColor);
          if (stroke) {
            emptyPath(outline);
            // With a count below 2 the outline stays empty, and the test after this block then
            // skips the painting.
            if (path.count >= 2) {
              const Fixed26 one = FIXED26_ONE;
              flattenPath(path, flat, &one);
              strokeToOutline(flat, s.lineWidth, one, s.lineCap, s.lineJoin, s.miterLimit, outline);
              pathReset(flat);
            }
            if (outline.count > 0)
              target->fillPathNonZero(&outline, &outline.bbox, &dev->scanConverter, &s.strokeColor);
          }
          pathReset(path);
        }
      }
    }
    // Added for empty and picture paragraphs too, which keeps drawing in step with the tops that
    // reflowCharRect sums up.
    y = fixedWrapAdd(y, p.height);
  }
  target->flush();
  pathReset(outline);
  pathReset(flat);
  pathReset(placement.glyphPath);
}

int32_t reflowParagraphCount(const PageReflower* dev) {
  return dev != nullptr && dev->laidOut ? dev->paragraphs.size() : 0;
}

int32_t reflowCharCount(const PageReflower* dev, int32_t paragraph) {
  if (dev == nullptr || !dev->laidOut || paragraph < 0 || paragraph >= dev->paragraphs.size()) return -1;
  return dev->paragraphs[paragraph].chars.size();
}

bool reflowCharInfo(const PageReflower* dev, int32_t paragraph, int32_t index, ReflowCharInfo* out) {
  const ReflowChar* c = charAt(dev, paragraph, index);
  if (c == nullptr || out == nullptr) return false;
  const ReflowItem& item = dev->items[c->item];
  const ReflowEntry& e = item.entries[c->entry];
  *out = ReflowCharInfo{};
  if (e.isPicture()) {
    out->picture = true;
    out->width = fixedWrapSub(item.box.x1, item.box.x0);
    out->height = fixedWrapSub(item.box.y1, item.box.y0);
    out->unicode = -1;
    return true;
  }
  out->unicode = e.unicode;
  // A glyph without a style record still succeeds with its Unicode value; size, colour and font
  // name then keep their zero defaults.
  if (e.styleIndex < dev->styles.size()) {
    const ReflowStyle& s = dev->styles[e.styleIndex];
    out->width = s.width;
    out->height = s.height;
    out->color = s.fillColor;
    out->fontName = s.font != nullptr ? s.font->baseFontName() : nullptr;
  }
  return true;
}

bool reflowCharRect(const PageReflower* dev, int32_t paragraph, int32_t index, FixedRect* out) {
  const ReflowChar* c = charAt(dev, paragraph, index);
  if (c == nullptr || out == nullptr) return false;
  const ReflowItem& item = dev->items[c->item];
  const ReflowEntry& e = item.entries[c->entry];
  if (e.isPicture()) {
    *out = item.box;
    return true;
  }
  if (e.styleIndex >= dev->styles.size()) return false;
  const ReflowStyle& s = dev->styles[e.styleIndex];
  CharMetrics m;
  getCharMetrics(s.font, e.charCode, &m);
  Fixed26 top = 0;
  // Character positions are relative to their paragraph, so the heights before it are added up:
  // after heights of 30 and 45, paragraph 2 starts at 75.
  for (int32_t i = 0; i < paragraph; ++i) top = fixedWrapAdd(top, dev->paragraphs[i].height);
  const Fixed26 ascent = s.font != nullptr ? s.font->descriptor.ascent : 0;
  out->x0 = c->x;
  out->x1 = fixedWrapAdd(fixedWrapAdd(c->x, fixedMul(m.advance, s.width)), s.charSpacing);
  // The ascent counts thousandths of an em: height 20 and ascent 750 put the upper edge 15 above
  // the baseline.
  out->y0 = fixedWrapSub(fixedWrapAdd(top, c->y), fixedMul(fixedMul(s.height, ascent), kThousandth));
  out->y1 = fixedWrapAdd(out->y0, s.height);
  return true;
}

int32_t reflowText(const PageReflower* dev, int32_t p0, int32_t p1, uint16_t* out, int32_t capacity) {
  if (dev == nullptr || !dev->laidOut || p0 < 0 || p1 < p0 || p1 >= dev->paragraphs.size()) return -1;
  int64_t n = 0;
  // Keeps counting past the capacity without writing, so a call with a null buffer measures the
  // text. The 64-bit count is cut to INT32_MAX on return.
  auto put = [&](uint16_t u) {
    if (out != nullptr && n < capacity) out[n] = u;
    ++n;
  };
  for (int32_t p = p0; p <= p1; ++p) {
    for (const ReflowChar& c : dev->paragraphs[p].chars) {
      const ReflowItem* item = itemOf(dev, c);
      if (item == nullptr) continue;
      const ReflowEntry& e = item->entries[c.entry];
      put(e.isPicture() ? 0xFFFF : e.unicode);
    }
    // A paragraph of two glyphs therefore needs 4 units, and an empty one 2.
    put(13);
    put(10);
  }
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

}  // namespace vex
