// Shadings on the drawing devices: the sh operator and the paint step that
// shading patterns share. The device works out the pixel rectangle of the
// area within the clip and the masks, makes the coverage of the area, has
// the shading paint a zeroed raster of that size and composites it.
#include <cstring>

#include "color/shadings/pdf_shading.h"
#include "raster/bitmap_device.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "raster/raster8.h"
#include "render/draw/device_paint.h"
#include "render/draw/gray_device.h"
#include "render/draw/mask_state.h"
#include "render/draw/pattern_paint.h"
#include "render/draw/rgba_device.h"

namespace vex {

namespace {

// The pixel rectangle {x0, y0, x1, y1} to paint: the area's box (the whole
// clip without an area) within the clip box, the target and the masks.
bool shadingRect(const GState& s, const PathData& area, const PathData* limit, const FixedRect& whole,
                 int32_t r[4]) {
  FixedRect b = area.count >= 2 ? area.bbox : s.clipBox;
  intersectRect(b, s.clipBox);
  if (limit != nullptr) intersectRect(b, limit->bbox);
  intersectRect(b, whole);
  if (s.clipMask != nullptr) intersectRect(b, maskRect(s.clipMask, s.clipMaskX, s.clipMaskY));
  if (s.softMask != nullptr) intersectRect(b, maskRect(s.softMask, s.softMaskX, s.softMaskY));
  r[0] = floorPixel(b.x0);
  r[1] = floorPixel(b.y0);
  r[2] = ceilPixel(b.x1);
  r[3] = ceilPixel(b.y1);
  return r[2] > r[0] && r[3] > r[1];
}

// Coverage of the area (or of the clip box) limited by the clip and soft
// masks.
bool coverage(const GState& s, const PathData& area, const PathData* limit, bool nonzero, ScanConverter& sc,
              const int32_t r[4], Raster8& m) {
  if (!m.init(r[2] - r[0], r[3] - r[1])) return false;
  const int32_t origin[2] = {r[0], r[1]};
  if (area.count >= 2) {
    scanPathToMask(sc, area, nonzero, r[0], r[1], m);
  } else {
    for (int32_t y = 0; y < m.height; y++) memset(m.rowAt(y), 255, static_cast<size_t>(m.width));
  }
  if (s.clipMask != nullptr)
    m.multiplyMask(s.clipMask, s.clipMaskX - r[0], s.clipMaskY - r[1]);
  else
    m.intersectRect(s.clipBox, origin);
  if (s.softMask != nullptr) m.intersectMask(s.softMask, s.softMaskX - r[0], s.softMaskY - r[1]);
  if (limit != nullptr) {
    Raster8 l;
    if (!l.init(m.width, m.height)) return false;
    scanPathToMask(sc, *limit, true, r[0], r[1], l);
    m.intersectMask(&l, 0, 0);
  }
  return true;
}

}  // namespace

void RgbaDevice::paintShading(const PathData& area, PdfShadingBase* base, uint32_t alpha, bool nonzero,
                              const PathData* limit) {
  if (base == nullptr || top == nullptr || bitmapDevice == nullptr) return;
  PdfShading* shading = static_cast<PdfShading*>(base);
  int32_t r[4];
  if (!shadingRect(*top, area, limit, bitmapBox(), r)) return;
  Raster8 m;
  Raster32 p;
  if (!coverage(*top, area, limit, nonzero, scanConverter, r, m)) return;
  if (!p.initZeroed(m.width, m.height, m.width * 4)) return;
  const int32_t origin[2] = {r[0], r[1]};
  prepareBlend();
  if (!shading->paintRgba(top->ctm, origin, m, p)) return;
  if (alpha <= 252) p.multiplyAlpha(static_cast<uint8_t>(alpha));
  bitmapDevice->blendRaster(origin, &p);
}

void RgbaDevice::shade(PdfShadingBase* shading) {
  if (top != nullptr) applyDeferredClip(*top, scanConverter);
  shadeWithDevice(*this, shading, shadeArea_);
}

void GrayDevice::paintShading(const PathData& area, PdfShadingBase* base, uint32_t alpha, bool nonzero,
                              const PathData* limit) {
  if (base == nullptr || top == nullptr || target == nullptr) return;
  PdfShading* shading = static_cast<PdfShading*>(base);
  int32_t r[4];
  if (!shadingRect(*top, area, limit, targetBox(), r)) return;
  Raster8 m;
  Raster16 p;
  if (!coverage(*top, area, limit, nonzero, scanConverter, r, m)) return;
  if (!p.initZeroed(m.width, m.height)) return;
  const int32_t origin[2] = {r[0], r[1]};
  if (!shading->paintGray(top->ctm, origin, m, p)) return;
  p.multiplyAlpha(static_cast<uint8_t>(alpha > 255 ? 255 : alpha));
  compositeGrayRaster(r[0], r[1], p);
}

void GrayDevice::shade(PdfShadingBase* shading) { shadeWithDevice(*this, shading, shadeArea_); }

}  // namespace vex
