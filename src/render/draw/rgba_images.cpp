// Image drawing of the RGBA device: stencil masks painted in the fill paint,
// images through their stencil Mask or SMask child, and colour images as
// palette indices or 32-bit bitmaps, straight into the bitmap device when
// nothing limits them, else through a raster clipped, masked and faded first.
#include <cstring>
#include <memory>

#include "color/images/pdf_image.h"
#include "filters/jpx_filter.h"
#include "raster/bitmap_device.h"
#include "raster/raster32.h"
#include "raster/raster8.h"
#include "render/content/image_access.h"
#include "render/device/color_access.h"
#include "render/draw/device_paint.h"
#include "render/draw/image_paint.h"
#include "render/draw/mask_state.h"
#include "render/draw/rgba_device.h"

namespace vex {

namespace {

// A turned copy is worth making only while the image's data stays moderate.
constexpr uint32_t kTurnedCopyLimit = 0xFFFFFFF;
// Above this many samples, deep images are decoded reduced.
constexpr int64_t kLargeImageSamples = 0x4000000;

}  // namespace

uint32_t RgbaDevice::beginOverprint(bool stroke) {
  const uint32_t saved = bitmapDevice->flags;
  const uint32_t bit = stroke ? 1u : 2u;
  const void* space = stroke ? top->stroke.space : top->fill.space;
  const bool on = (textFlags & DEVICE_FLAG_CMYK_INTENT) != 0 && top->blendMode <= 1 && (top->overprint & bit) != 0 &&
                  spaceIsDeviceCmyk(static_cast<const ColorSpaceBase*>(space));
  if (on)
    bitmapDevice->flags |= BitmapDeviceBase::kDarken;
  else
    bitmapDevice->flags &= ~static_cast<uint32_t>(BitmapDeviceBase::kDarken);
  return saved;
}

void RgbaDevice::endOverprint(uint32_t saved) {
  bitmapDevice->flags = (bitmapDevice->flags & ~static_cast<uint32_t>(BitmapDeviceBase::kDarken)) |
                        (saved & BitmapDeviceBase::kDarken);
}

int32_t RgbaDevice::drawImage(PdfImage* image) {
  if (hidden() || image == nullptr || top == nullptr || bitmapDevice == nullptr) return 0;
  applyDeferredClip(*top, scanConverter);
  FixedRect d = {0, 0, FIXED26_ONE, FIXED26_ONE};
  transformRect(top->ctm, d);
  FixedRect visible = d;
  intersectRect(visible, top->clipBox);
  if (rectIsEmpty(visible)) return 0;
  prepareBlend();
  // Decoded colour data is reused from an earlier draw; gray data decoded
  // for the gray device has consumed the image's reader, so it is dropped
  // and the image read again.
  if (image->grayBitmap != nullptr) releaseImageData(image);
  loadImage(image);
  // JPEG 2000 data that gave nothing decodes to transparent rows only.
  if (image->reader && image->reader->kind == FILTER_JPX &&
      static_cast<const JpxFilter*>(image->reader.get())->componentCount < 1)
    return 1;
  // A JPEG drawn far smaller than its size is decoded smaller by the JPEG
  // decoder: the device would average it down anyway.
  const int32_t reduce = colourDecodeReduction(image, top->ctm, imageMode);
  keepFineEnoughColour(image, reduce);
  if (static_cast<int64_t>(image->width) * image->height > kLargeImageSamples && imageBitsPerPixel(image) > 8)
    setFewImagesFlag(image, false);
  const Matrix ctm = top->ctm;
  const bool interpolate = (image->flags & INTERPOLATE) != 0;
  const uint32_t matte = imageMatteWord(image);
  GState& s = *top;

  if ((image->flags & IMAGE_MASK) != 0) {
    Raster8* stencil = decodeStencilMask(image);
    if (stencil == nullptr || stencil->pixels == nullptr || stencil->width <= 0 || stencil->height <= 0) return 1;
    SavedSoftMask saved;
    saved.take(s);
    if (maskIsOpaque(image, *stencil)) {
      fillUserRect(this, 1, 1);
    } else {
      top->ctm = matrixPerPixel(ctm, stencil->width, stencil->height);
      setImageMask(*top, d, stencil, top->ctm, matte, interpolate, imageMode, bitmapDevice->width,
                   bitmapDevice->height);
      fillUserRect(this, stencil->width, stencil->height);
      releaseSoftMask(*top);
    }
    top->ctm = ctm;
    saved.putBack(*top);
    return 1;
  }

  SavedSoftMask saved;
  setImageChildMask(s, image, d, ctm, imageMode, bitmapDevice->width, bitmapDevice->height, saved, reduce);

  uint8_t paletteBytes[1024];
  Raster8* indices = buildImagePalette(image, paletteBytes);
  if (indices != nullptr && indices->width > 0 && indices->height > 0 && indices->pixels != nullptr) {
    uint32_t palette[256];
    std::memcpy(palette, paletteBytes, sizeof(palette));
    const uint32_t op = beginOverprint(false);
    top->ctm = matrixPerPixel(ctm, indices->width, indices->height);
    if (imageMode < 1 || top->ctm.a != 0 || top->ctm.d != 0) {
      drawIndexedImage(d, *indices, palette, interpolate);
    } else {
      std::unique_ptr<Raster> turned(indices->rotatedCopy());
      if (turned != nullptr) {
        top->ctm = quarterTurnMatrix(top->ctm, indices->height);
        drawIndexedImage(d, *static_cast<Raster8*>(turned.get()), palette, interpolate);
      }
    }
    endOverprint(op);
  } else if (reduce <= 1 && drawFedImage(d, image, ctm, interpolate)) {
    // drawn from its rows as they were decoded
  } else {
    Raster32* bitmap = decodeImageReduced(image, reduce);
    if (bitmap != nullptr && bitmap->width > 0 && bitmap->height > 0 && bitmap->pixels != nullptr) {
      const uint32_t op = beginOverprint(false);
      top->ctm = matrixPerPixel(ctm, bitmap->width, bitmap->height);
      const bool hasMask = (image->flags & HAS_MASK) != 0;
      if (imageMode < 1 || top->ctm.a != 0 || top->ctm.d != 0 || estimateCachedBytes(image) > kTurnedCopyLimit) {
        drawRgbaImage(d, *bitmap, hasMask, interpolate);
      } else {
        std::unique_ptr<Raster> turned(bitmap->rotatedCopy());
        if (turned != nullptr) {
          top->ctm = quarterTurnMatrix(top->ctm, bitmap->height);
          drawRgbaImage(d, *static_cast<Raster32*>(turned.get()), hasMask, interpolate);
        }
      }
      endOverprint(op);
    }
  }
  top->ctm = ctm;
  saved.putBack(*top);
  return 1;
}

bool RgbaDevice::imageBounds(const FixedRect& d, int32_t box[4]) const {
  const GState& s = *top;
  FixedRect b = d;
  intersectRect(b, s.clipMask != nullptr ? maskRect(s.clipMask, s.clipMaskX, s.clipMaskY) : s.clipBox);
  if (s.softMask != nullptr) intersectRect(b, maskRect(s.softMask, s.softMaskX, s.softMaskY));
  if (rectIsEmpty(b)) return false;
  box[0] = floorPixel(b.x0);
  box[1] = floorPixel(b.y0);
  box[2] = ceilPixel(b.x1);
  box[3] = ceilPixel(b.y1);
  return box[2] > box[0] && box[3] > box[1];
}

bool RgbaDevice::directImageAllowed(const FixedRect& d) const {
  const GState& s = *top;
  if (s.blendMode > 1 || s.ctm.b != 0 || s.ctm.c != 0 || s.clipMask != nullptr || s.softMask != nullptr ||
      s.fill.alpha <= 252)
    return false;
  const FixedRect& q = s.clipBox;
  const bool inside = d.x0 >= fixedWrapSub(q.x0, FIXED26_ONE) && d.y0 >= fixedWrapSub(q.y0, FIXED26_ONE) &&
                      d.x1 <= fixedWrapAdd(q.x1, FIXED26_ONE) && d.y1 <= fixedWrapAdd(q.y1, FIXED26_ONE);
  return inside || (ceilPixel(fixedWrapSub(q.x1, q.x0)) >= bitmapDevice->width &&
                    ceilPixel(fixedWrapSub(q.y1, q.y0)) >= bitmapDevice->height);
}

void RgbaDevice::finishImageRaster(Raster32& t, const int32_t box[4]) {
  const GState& s = *top;
  const int32_t origin[2] = {box[0], box[1]};
  if (s.clipMask != nullptr)
    t.applyMask(s.clipMask, s.clipMaskX - box[0], s.clipMaskY - box[1]);
  else
    t.intersectRect(s.clipBox, origin);
  if (s.softMask != nullptr) {
    if ((s.softMaskColour >> 24) != 0)
      t.removeMatte(s.softMask, s.softMaskColour, s.softMaskX - box[0], s.softMaskY - box[1]);
    else
      t.intersectMask(s.softMask, s.softMaskX - box[0], s.softMaskY - box[1]);
  }
  if (s.fill.alpha <= 252) t.multiplyAlpha(static_cast<uint8_t>(s.fill.alpha));
  bitmapDevice->blendRaster(origin, &t);
}

template <class Draw>
void RgbaDevice::drawImageBands(const int32_t box[4], Draw draw) {
  const int64_t width = box[2] - box[0], rowBytes = width * 4;
  const int64_t fit = rowBytes > 0 ? imageBandBytes / rowBytes : 0;
  const int32_t rows = fit < 1 ? 1 : (fit > box[3] - box[1] ? box[3] - box[1] : static_cast<int32_t>(fit));
  for (int32_t y = box[1]; y < box[3]; y += rows) {
    const int32_t band[4] = {box[0], y, box[2], box[3] - y < rows ? box[3] : y + rows};
    Raster32 t;
    if (!t.initZeroed(band[2] - band[0], band[3] - band[1], (band[2] - band[0]) * 4)) return;
    draw(t, band);
    finishImageRaster(t, band);
  }
}

int32_t RgbaDevice::imageSmoothing(bool interpolate) const {
  const Fixed26 sx = vectorLength(top->ctm.a, top->ctm.b), sy = vectorLength(top->ctm.c, top->ctm.d);
  return (interpolate || sx < FIXED26_ONE || sy < FIXED26_ONE) ? imageMode : 0;
}

// A colour image this large drawn straight onto the page is drawn from its
// rows as they are decoded instead of from a whole decoded raster: the same
// pixels, without holding the image four bytes a sample (a scanned page at
// 300 dpi is 35 MB).
constexpr int64_t kFedImageBytes = int64_t{1} << 24;

bool RgbaDevice::drawFedImage(const FixedRect& d, PdfImage* image, const Matrix& ctm, bool interpolate) {
  // Samples, not bytes: four bytes a sample of two 31-bit sizes pass 63 bits.
  if (static_cast<int64_t>(image->width) * image->height <= kFedImageBytes / 4) return false;
  if (image->maskImage != nullptr || image->softMaskImage != nullptr) return false;
  const Matrix perPixel = matrixPerPixel(ctm, image->width, image->height);
  // Quarter-turned and skewed draws go through their own paths.
  if (perPixel.a == 0 || perPixel.d == 0 || perPixel.b != 0 || perPixel.c != 0) return false;
  if ((bitmapDevice->flags & BitmapDeviceBase::kDarken) != 0) return false;
  const Matrix saved = top->ctm;
  top->ctm = perPixel;
  bool drawn = false;
  if (directImageAllowed(d)) {
    std::unique_ptr<RowFeed> feed = openImageRowFeed(image);
    if (feed != nullptr) {
      const FixedRect aligned =
          pixelAlignedDestination(scaledDestination(perPixel, image->width, image->height, 0, 0));
      drawn = bitmapDevice->drawFedRaster(&aligned, imageSmoothing(interpolate), image->width, image->height,
                                          *feed) != 0;
      // Once read, the data is gone: a later draw of this image loads it
      // again. Nothing was read when the draw could not start.
      if (drawn) releaseImageData(image);
    }
  }
  top->ctm = saved;
  return drawn;
}

void RgbaDevice::drawRgbaImage(const FixedRect& d, Raster32& r, bool hasMask, bool interpolate) {
  const int32_t smooth = imageSmoothing(interpolate);
  const FixedRect dest = scaledDestination(top->ctm, r.width, r.height, 0, 0);
  const bool overprint = (bitmapDevice->flags & BitmapDeviceBase::kDarken) != 0;
  if (!hasMask && !overprint && directImageAllowed(d)) {
    const FixedRect aligned = pixelAlignedDestination(dest);
    if (bitmapDevice->drawRaster(&aligned, smooth, &r) != 0) return;
  }
  int32_t box[4];
  if (!imageBounds(d, box)) return;
  if (top->ctm.b != 0 || top->ctm.c != 0) {
    Raster32 t;
    if (!t.initZeroed(box[2] - box[0], box[3] - box[1], (box[2] - box[0]) * 4)) return;
    const int32_t origin[2] = {box[0], box[1]};
    drawRasterAffine(r, top->ctm, origin, &t);
    finishImageRaster(t, box);
    return;
  }
  drawImageBands(box, [&](Raster32& t, const int32_t band[4]) {
    const FixedRect local = scaledDestination(top->ctm, r.width, r.height, band[0], band[1]);
    if (smooth)
      r.drawScaledSmooth(local, &t);
    else
      r.drawScaled(local, &t);
  });
}

void RgbaDevice::drawIndexedImage(const FixedRect& d, Raster8& p, const uint32_t palette[256], bool interpolate) {
  const int32_t smooth = imageSmoothing(interpolate);
  const FixedRect dest = scaledDestination(top->ctm, p.width, p.height, 0, 0);
  if (directImageAllowed(d)) {
    const FixedRect aligned = pixelAlignedDestination(dest);
    if (bitmapDevice->drawIndexedRaster(&aligned, smooth, palette, &p) != 0) return;
  }
  int32_t box[4];
  if (!imageBounds(d, box)) return;
  if (top->ctm.b != 0 || top->ctm.c != 0) {
    Raster32 t;
    if (!t.initZeroed(box[2] - box[0], box[3] - box[1], (box[2] - box[0]) * 4)) return;
    const int32_t origin[2] = {box[0], box[1]};
    const Matrix& m = top->ctm;
    const bool magnified = vectorLength(m.a, m.b) > FIXED26_ONE && vectorLength(m.c, m.d) > FIXED26_ONE;
    if (p.width <= 1024 && p.height <= 1024 && magnified)
      p.drawAffineIndexedSmooth(m, origin, palette, &t);
    else
      p.drawAffineIndexed(m, origin, palette, &t);
    finishImageRaster(t, box);
    return;
  }
  drawImageBands(box, [&](Raster32& t, const int32_t band[4]) {
    const FixedRect local = scaledDestination(top->ctm, p.width, p.height, band[0], band[1]);
    if (smooth)
      p.drawIndexedScaledSmooth(local, palette, &t);
    else
      p.drawIndexedScaled(local, palette, &t);
  });
}

}  // namespace vex
