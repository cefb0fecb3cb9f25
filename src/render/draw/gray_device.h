// GrayDevice: the render device that draws page content as gray and alpha
// into a Raster16 (gray byte, then alpha byte per pixel). It renders gray
// pages and the soft-mask groups of both drawing devices; its transparency
// groups go through nested gray devices.
#pragma once

#include <cstdint>

#include "base/path.h"
#include "raster/blend.h"
#include "raster/scan_converter.h"
#include "render/device/render_device.h"

namespace vex {

class Raster16;

class GrayDevice : public TextDrawingDevice {
 public:
  GrayDevice();
  ~GrayDevice() override;

  void resetGState() override;
  void setSoftMask(FormXObject* group, int32_t luminosity, const Fixed26* backdrop, int32_t backdropCount,
                   PdfFunction* transfer, PdfResources* resources) override;
  int32_t restoreState() override;
  void setFillColor(const uint32_t components[16]) override;
  void setStrokeColor(const uint32_t components[16]) override;
  void setStrokeAlpha(const Fixed26* value) override;
  void setFillAlpha(const Fixed26* value) override;
  int32_t drawImage(PdfImage* image) override;
  void drawForm(FormXObject* form, PdfResources* callerResources) override;
  void beginPage() override;
  void shade(PdfShadingBase* shading) override;
  void replaceStateStack(GState* newTop) override;
  void fillPath(PathData* path, int32_t nonzero, int32_t addToTextClip) override;
  void strokePath(PathData* path, int32_t addToTextClip) override;
  void clipPath(PathData* path, int32_t nonzero) override;

  // Sets the target and the top state's clip box to the whole target.
  void setTarget(Raster16* raster);

  void fillDevicePath(const PathData& path, uint32_t gray, uint32_t alpha, bool nonzero);
  void fillDirect(const PathData& path, const FixedRect& box, uint32_t gray, uint32_t alpha, bool nonzero);
  // Paints the whole pixels a device box touches with one gray and alpha
  // through the blend mode, clipped to the target only.
  void fillPixelRect(const FixedRect& box, uint32_t gray, uint32_t alpha);
  void compositeCoverage(int32_t x, int32_t y, const Raster8& coverage, uint32_t gray, uint32_t alpha);
  void compositeGrayRaster(int32_t x, int32_t y, const Raster16& source);
  // Paints an image raster under the per-pixel CTM; d is the image's unit
  // square on the device.
  void drawGrayImage(const FixedRect& d, const Raster16& image, bool hasMask, bool interpolate);
  // Paints a shading through a device-space area (the whole clip when it has
  // fewer than 2 nodes), within a second device-space path when one is
  // given (a pattern's shading BBox), with an alpha byte.
  void paintShading(const PathData& area, PdfShadingBase* shading, uint32_t alpha, bool nonzero,
                    const PathData* limit = nullptr);

  BlendState blend;
  int32_t imageMode = 1;
  Raster16* target = nullptr;
  uint32_t fillGray = 0, fillAlpha = 255;
  uint32_t strokeGray = 0, strokeAlpha = 255;
  ScanConverter scanConverter;
  PathData strokeOutline;
  int32_t blank = 1;
  // Set on the nested device of a knockout group: paint replaces what the
  // group raster holds where it covers instead of compositing over it, as
  // the colour device's knockout groups write instead of blend.
  bool knockout = false;
  // With knockout: the group's initial backdrop (a copy of what lay under a
  // non-isolated group, the size of the target), which each object is laid
  // over instead of replacing the pixels; null for a transparent backdrop.
  const Raster16* knockoutBase = nullptr;
  // Axis-aligned rectangles and straight image draws cover whole pixels, as
  // on the colour device. Off while a soft-mask group is drawn (and in the
  // groups it holds): the colour page's masks come from this device too and
  // keep their exact edges.
  bool wholePixels = true;

 private:
  void refreshColours();
  void drawGroup(FormXObject* form, PdfResources* callerResources);
  FixedRect targetBox() const;
  // Gray and alpha of a source over one destination pixel under a non-Normal
  // blend mode.
  void blendPixel(uint8_t* px, uint32_t gray, uint32_t alpha);
  // In a knockout group over a backdrop: resets target pixel (x, y) to the
  // backdrop's and answers true, so that the paint composites over it.
  bool resetToKnockoutBase(uint8_t* px, int64_t x, int64_t y) const;

  PathData scratch_;
  PathData devicePath_;
  PathData shadeArea_;
};

// The gray of a colour in its space; 0 without a space.
uint32_t grayOf(const void* space, const uint32_t components[16]);

}  // namespace vex
