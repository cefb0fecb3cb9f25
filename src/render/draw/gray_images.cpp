// Image drawing of the gray device: stencil masks painted in the fill gray,
// images through their stencil Mask or SMask child, and images decoded to
// gray and alpha, scaled straight into the target when nothing limits them,
// else through a raster clipped, masked and faded first.
#include <memory>

#include "color/images/pdf_image.h"
#include "raster/raster16.h"
#include "raster/raster8.h"
#include "render/content/image_access.h"
#include "render/draw/device_paint.h"
#include "render/draw/gray_device.h"
#include "render/draw/image_paint.h"
#include "render/draw/mask_state.h"

namespace vex {

int32_t GrayDevice::drawImage(PdfImage* image) {
  if (hidden() || image == nullptr || top == nullptr || target == nullptr) return 0;
  FixedRect d = {0, 0, FIXED26_ONE, FIXED26_ONE};
  transformRect(top->ctm, d);
  FixedRect visible = d;
  intersectRect(visible, top->clipBox);
  if (rectIsEmpty(visible)) return 0;
  // Colour data decoded for an RGBA device has consumed the image's reader:
  // it is dropped and the image read again.
  if (image->colorBitmap != nullptr || image->indexBitmap != nullptr) releaseImageData(image);
  loadImage(image);
  const Matrix ctm = top->ctm;
  const bool interpolate = (image->flags & INTERPOLATE) != 0;
  const uint32_t matte = imageMatteWord(image);

  if ((image->flags & IMAGE_MASK) != 0) {
    Raster8* stencil = decodeStencilMask(image);
    if (stencil == nullptr || stencil->pixels == nullptr || stencil->width <= 0 || stencil->height <= 0) return 1;
    top->ctm = matrixPerPixel(ctm, stencil->width, stencil->height);
    SavedSoftMask saved;
    saved.take(*top);
    if (maskIsOpaque(image, *stencil)) {
      fillUserRect(this, stencil->width, stencil->height);
    } else {
      setImageMask(*top, d, stencil, top->ctm, matte, interpolate, imageMode, target->width, target->height);
      fillUserRect(this, stencil->width, stencil->height);
      releaseSoftMask(*top);
    }
    top->ctm = ctm;
    saved.putBack(*top);
    return 1;
  }

  SavedSoftMask saved;
  setImageChildMask(*top, image, d, ctm, imageMode, target->width, target->height, saved);
  Raster16* g = decodeImageGray(image);
  if (g != nullptr && g->pixels != nullptr && g->width > 0 && g->height > 0) {
    top->ctm = matrixPerPixel(ctm, g->width, g->height);
    const bool hasMask = (image->flags & HAS_MASK) != 0;
    if (imageMode > 0 && top->ctm.a == 0 && top->ctm.d == 0) {
      std::unique_ptr<Raster> turned(g->rotatedCopy());
      if (turned != nullptr) {
        top->ctm = quarterTurnMatrix(top->ctm, g->height);
        drawGrayImage(d, *static_cast<Raster16*>(turned.get()), hasMask, interpolate);
      }
    } else {
      drawGrayImage(d, *g, hasMask, interpolate);
    }
  }
  top->ctm = ctm;
  saved.putBack(*top);
  return 1;
}

void GrayDevice::drawGrayImage(const FixedRect& d, const Raster16& g, bool hasMask, bool interpolate) {
  const GState& s = *top;
  const Matrix& m = s.ctm;
  const Fixed26 sx = vectorLength(m.a, m.b), sy = vectorLength(m.c, m.d);
  const bool smooth = imageMode != 0 && (interpolate || sx < FIXED26_ONE || sy < FIXED26_ONE);
  const FixedRect& q = s.clipBox;
  if (!hasMask && s.blendMode <= 1 && m.b == 0 && m.c == 0 && s.clipMask == nullptr && s.softMask == nullptr &&
      s.fill.alpha >= 253) {
    const bool inside = d.x0 >= fixedWrapSub(q.x0, FIXED26_ONE) && d.y0 >= fixedWrapSub(q.y0, FIXED26_ONE) &&
                        d.x1 <= fixedWrapAdd(q.x1, FIXED26_ONE) && d.y1 <= fixedWrapAdd(q.y1, FIXED26_ONE);
    const bool whole = ceilPixel(fixedWrapSub(q.x1, q.x0)) >= target->width &&
                       ceilPixel(fixedWrapSub(q.y1, q.y0)) >= target->height;
    if (inside || whole) {
      // Whole pixels, as the colour device places a direct draw: an edge
      // between two pixels would otherwise land a row or column away from
      // the colour page's.
      const FixedRect exact = scaledDestination(m, g.width, g.height, 0, 0);
      const FixedRect dest = wholePixels ? pixelAlignedDestination(exact) : exact;
      if (smooth)
        g.drawScaledSmooth(dest, target);
      else
        g.drawScaled(dest, target);
      blank = 0;
      return;
    }
  }
  FixedRect b = d;
  intersectRect(b, s.clipMask != nullptr ? maskRect(s.clipMask, s.clipMaskX, s.clipMaskY) : q);
  if (s.softMask != nullptr) intersectRect(b, maskRect(s.softMask, s.softMaskX, s.softMaskY));
  if (rectIsEmpty(b)) return;
  const int32_t x0 = floorPixel(b.x0), y0 = floorPixel(b.y0);
  int32_t w = ceilPixel(b.x1) - x0, h = ceilPixel(b.y1) - y0;
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  Raster16 t;
  if (!t.initZeroed(w, h)) return;
  const int32_t origin[2] = {x0, y0};
  if (m.b != 0 || m.c != 0) {
    drawRasterAffine(g, m, origin, &t);
  } else {
    const FixedRect dest = scaledDestination(m, g.width, g.height, x0, y0);
    if (smooth)
      g.drawScaledSmooth(dest, &t);
    else
      g.drawScaled(dest, &t);
  }
  if (s.clipMask != nullptr)
    t.applyMask(s.clipMask, s.clipMaskX - x0, s.clipMaskY - y0);
  else
    t.intersectRect(q, origin);
  if (s.softMask != nullptr) t.intersectMask(s.softMask, s.softMaskX - x0, s.softMaskY - y0);
  if (s.fill.alpha <= 252) t.multiplyAlpha(static_cast<uint8_t>(s.fill.alpha));
  compositeGrayRaster(x0, y0, t);
}

}  // namespace vex
