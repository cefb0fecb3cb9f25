#include "render/draw/image_paint.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "color/images/pdf_image.h"
#include "filters/dct_filter.h"
#include "raster/raster8.h"
#include "render/device/gstate.h"
#include "render/device/render_device.h"
#include "render/draw/device_paint.h"
#include "render/draw/mask_state.h"

namespace vex {

namespace {

Fixed26 dividedBy(Fixed26 v, int32_t n) { return n == 0 ? FIXED26_MAX : v / n; }

Fixed26 absFixed(Fixed26 v) { return v < 0 ? (v == FIXED26_MIN ? FIXED26_MAX : -v) : v; }

// Masks above this many samples are averaged while decoding when drawn small.
constexpr int64_t kLargeMaskSamples = int64_t(1) << 22;

// Samples of one side per block so that at least two are left per device
// pixel along it; side is the device length of that side of the unit square.
int32_t reductionFor(int32_t samples, Fixed26 side) {
  const double pixels = static_cast<double>(side) / 67108864.0;
  const double r = static_cast<double>(samples) / (2.0 * (pixels < 1.0 ? 1.0 : pixels));
  return r < 2.0 ? 1 : (r > samples ? samples : static_cast<int32_t>(r));
}

// A large soft mask drawn far smaller than it is (a page-wide mask behind a
// small picture, drawn again and again) is decoded averaged over blocks:
// both the memory and the scaling of every draw follow the drawn size.
// A soft mask of the size of a colour image decoded reduced (colourReduce
// above 1) is averaged over the same blocks, so that colour and alpha keep
// one resolution.
Raster8* decodeSoftMaskFor(PdfImage* smask, const Matrix& ctm, int32_t colourReduce, const PdfImage* image) {
  const bool sameGrid = colourReduce > 1 && smask->width == image->width && smask->height == image->height;
  if (!sameGrid && static_cast<int64_t>(smask->width) * smask->height <= kLargeMaskSamples)
    return decodeSoftMask(smask);
  int32_t rx = reductionFor(smask->width, vectorLength(ctm.a, ctm.b));
  int32_t ry = reductionFor(smask->height, vectorLength(ctm.c, ctm.d));
  if (sameGrid) {
    rx = rx > colourReduce ? rx : colourReduce;
    ry = ry > colourReduce ? ry : colourReduce;
  }
  return decodeSoftMaskReduced(smask, rx, ry);
}

}  // namespace

int32_t colourDecodeReduction(PdfImage* image, const Matrix& ctm, int32_t imageMode) {
  if (image == nullptr) return 1;
  // JPEG data that cannot fill more than a sliver of its size shows flat
  // gray elsewhere: decoded at 1/8 however it is drawn, so neither memory
  // nor time follows the size it claims.
  if (image->reader && image->reader->kind == FILTER_DCT && static_cast<const DctFilter*>(image->reader.get())->hollow())
    image->flags |= HOLLOW_JPEG;
  if ((image->flags & HOLLOW_JPEG) != 0) return 8;
  if (imageMode < 1 || (image->flags & INLINE) != 0 || image->doc == nullptr || image->value.kind != KIND_STREAM)
    return 1;
  // JPEG data not read yet, or a bitmap already decoded reduced from it.
  const bool jpeg = image->reader ? image->reader->kind == FILTER_DCT : image->colorReduce > 1;
  if (!jpeg) return 1;
  if (!((ctm.b == 0 && ctm.c == 0) || (ctm.a == 0 && ctm.d == 0))) return 1;
  // Samples per device pixel left on the tighter side after the reduction:
  // at least one, so the device still shrinks (averages) the decoded bitmap.
  auto perPixel = [](int32_t samples, Fixed26 side) {
    const double pixels = static_cast<double>(side) / 67108864.0;
    return static_cast<double>(samples) / (pixels < 1.0 ? 1.0 : pixels);
  };
  const double sx = perPixel(image->width, vectorLength(ctm.a, ctm.b));
  const double sy = perPixel(image->height, vectorLength(ctm.c, ctm.d));
  const double s = sx < sy ? sx : sy;
  return s >= 8.0 ? 8 : s >= 4.0 ? 4 : s >= 2.0 ? 2 : 1;
}

void keepFineEnoughColour(PdfImage* image, int32_t reduce) {
  if (image->colorBitmap == nullptr || image->colorReduce <= reduce) return;
  const uint16_t few = image->flags & LARGE_FULL_SIZE;
  releaseImageData(image);
  image->flags |= few;
  loadImage(image);
}

Matrix matrixPerPixel(const Matrix& ctm, int32_t width, int32_t height) {
  Matrix m = ctm;
  m.a = dividedBy(ctm.a, width);
  m.b = dividedBy(ctm.b, width);
  m.c = dividedBy(ctm.c, height);
  m.d = dividedBy(ctm.d, height);
  return m;
}

uint32_t imageMatteWord(const PdfImage* image) {
  const uint8_t* c = image->matteColor;
  return static_cast<uint32_t>(c[0]) | static_cast<uint32_t>(c[1]) << 8 | static_cast<uint32_t>(c[2]) << 16 |
         static_cast<uint32_t>(c[3]) << 24;
}

bool maskIsOpaque(PdfImage* image, const Raster8& mask) {
  if ((imageMatteWord(image) >> 24) != 0) return false;
  if ((image->flags & OPAQUE_MASK) != 0) return true;
  if (mask.width > 16 || mask.height > 16 || mask.pixels == nullptr) return false;
  for (int32_t y = 0; y < mask.height; y++) {
    const uint8_t* row = mask.rowAt(y);
    for (int32_t x = 0; x < mask.width; x++)
      if (row[x] != 255) return false;
  }
  image->flags |= OPAQUE_MASK;
  return true;
}

void SavedSoftMask::take(GState& s) {
  mask = s.softMask;
  borrowed = s.softMaskBorrowed;
  colour = s.softMaskColour;
  x = s.softMaskX;
  y = s.softMaskY;
  held = true;
  s.softMask = nullptr;
  s.softMaskBorrowed = 0;
  s.softMaskColour = 0;
}

void SavedSoftMask::putBack(GState& s) {
  if (!held) return;
  releaseSoftMask(s);
  s.softMask = mask;
  s.softMaskBorrowed = borrowed;
  s.softMaskColour = colour;
  s.softMaskX = x;
  s.softMaskY = y;
  held = false;
}

FixedRect scaledDestination(const Matrix& m, int32_t w, int32_t h, int32_t originX, int32_t originY) {
  Fixed26 x0 = 0, y0 = 0, x1 = fixedFromInt(w), y1 = fixedFromInt(h);
  transformPoint(m, x0, y0);
  transformPoint(m, x1, y1);
  const Fixed26 ox = fixedFromInt(originX), oy = fixedFromInt(originY);
  return {fixedWrapSub(x0, ox), fixedWrapSub(y0, oy), fixedWrapSub(x1, ox), fixedWrapSub(y1, oy)};
}

FixedRect pixelAlignedDestination(const FixedRect& r) {
  FixedRect d = r;
  if (r.x0 <= r.x1) {
    d.x0 = fixedFromInt(floorPixel(r.x0));
    d.x1 = fixedFromInt(ceilPixel(r.x1));
  } else {
    d.x0 = fixedFromInt(ceilPixel(r.x0));
    d.x1 = fixedFromInt(floorPixel(r.x1));
  }
  if (r.y0 <= r.y1) {
    d.y0 = fixedFromInt(floorPixel(r.y0));
    d.y1 = fixedFromInt(ceilPixel(r.y1));
  } else {
    d.y0 = fixedFromInt(ceilPixel(r.y0));
    d.y1 = fixedFromInt(floorPixel(r.y1));
  }
  return d;
}

Matrix quarterTurnMatrix(const Matrix& m, int32_t h) {
  const Fixed26 ch = fixedWrapMulRaw(m.c, h);
  return {fixedWrapNeg(m.c), 0, 0, m.b, fixedWrapAdd(m.e, ch), m.f};
}

void drawRasterAffine(const Raster& source, const Matrix& m, const int32_t origin[2], Raster* target) {
  if (target == nullptr || target->pixels == nullptr || target->bitsPerPixel != source.bitsPerPixel) return;
  const bool magnified = vectorLength(m.a, m.b) > FIXED26_ONE && vectorLength(m.c, m.d) > FIXED26_ONE;
  if (source.width <= 1024 && source.height <= 1024 && magnified)
    source.drawAffineSmooth(m, origin, target);
  else
    source.drawAffine(m, origin, target);
}

void setImageMask(GState& s, const FixedRect& deviceBox, const Raster8* mask, const Matrix& ctm, uint32_t matte,
                  bool interpolate, int32_t imageMode, int32_t targetWidth, int32_t targetHeight) {
  releaseSoftMask(s);
  if (mask == nullptr) return;
  FixedRect b = deviceBox;
  if (b.x0 < 0) b.x0 = 0;
  if (b.y0 < 0) b.y0 = 0;
  if (b.x1 > fixedFromInt(targetWidth)) b.x1 = fixedFromInt(targetWidth);
  if (b.y1 > fixedFromInt(targetHeight)) b.y1 = fixedFromInt(targetHeight);
  const int32_t x0 = floorPixel(b.x0), y0 = floorPixel(b.y0), x1 = ceilPixel(b.x1), y1 = ceilPixel(b.y1);
  if (x1 <= x0 || y1 <= y0) return;
  Raster8* n = new Raster8();
  if (!n->initZeroed(x1 - x0, y1 - y0, ((x1 - x0) + 3) & ~3)) {
    delete n;
    return;
  }
  s.softMask = n;
  s.softMaskBorrowed = 0;
  s.softMaskX = x0;
  s.softMaskY = y0;
  s.softMaskColour = matte;
  Matrix m = ctm;
  std::unique_ptr<Raster> turned;
  if (imageMode > 0 && m.a == 0 && m.d == 0 && m.b != 0 && m.c != 0) {
    // A quarter turn (a page turned on its side) is drawn as the mask turned
    // upright and scaled, as colour images are: a small mask enlarged keeps
    // its sharp blocks instead of blending the edges of every sample.
    turned.reset(mask->rotatedCopy());
    if (turned != nullptr) m = quarterTurnMatrix(m, mask->height);
  }
  const Raster8* source = turned != nullptr ? static_cast<const Raster8*>(turned.get()) : mask;
  if (m.b != 0 || m.c != 0) {
    const int32_t origin[2] = {x0, y0};
    drawRasterAffine(*source, m, origin, n);
    return;
  }
  const bool smooth =
      imageMode != 0 && (interpolate || absFixed(m.a) < FIXED26_ONE || absFixed(m.d) < FIXED26_ONE);
  const FixedRect dest = scaledDestination(m, source->width, source->height, x0, y0);
  if (smooth) {
    source->drawScaledSmooth(dest, n);
  } else {
    // Enlarged, the mask spans whole device pixels as an upright image does:
    // its sample blocks then fall on the same pixels as the image's own.
    source->drawScaled(pixelAlignedDestination(dest), n);
  }
}

void setImageChildMask(GState& s, PdfImage* image, const FixedRect& deviceBox, const Matrix& ctm,
                       int32_t imageMode, int32_t targetWidth, int32_t targetHeight, SavedSoftMask& saved,
                       int32_t colourReduce) {
  const bool interpolate = (image->flags & INTERPOLATE) != 0;
  const uint32_t matte = imageMatteWord(image);
  if (image->maskImage != nullptr) {
    Raster8* m = decodeStencilMask(image->maskImage.get());
    if (m != nullptr && m->pixels != nullptr) {
      saved.take(s);
      if (!maskIsOpaque(image, *m))
        setImageMask(s, deviceBox, m, matrixPerPixel(ctm, m->width, m->height), matte, interpolate, imageMode,
                     targetWidth, targetHeight);
      return;
    }
  }
  if (image->softMaskImage == nullptr) return;
  Raster8* m = decodeSoftMaskFor(image->softMaskImage.get(), ctm, colourReduce, image);
  if (m == nullptr || m->pixels == nullptr) return;
  saved.take(s);
  setImageMask(s, deviceBox, m, matrixPerPixel(ctm, m->width, m->height), matte, interpolate, imageMode,
               targetWidth, targetHeight);
}

void fillUserRect(RenderDevice* device, int32_t w, int32_t h) {
  PathData rect;
  pathInit(rect);
  pathMoveTo(rect, 0, 0);
  pathLineTo(rect, fixedFromInt(w), 0);
  pathLineTo(rect, fixedFromInt(w), fixedFromInt(h));
  pathLineTo(rect, 0, fixedFromInt(h));
  pathClose(rect);
  device->fillPath(&rect, 1, 0);
  pathReset(rect);
}

}  // namespace vex
