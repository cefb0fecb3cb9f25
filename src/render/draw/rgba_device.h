// RgbaDevice: the render device that paints page content into a 32-bit
// bitmap through a BitmapDeviceBase: colour words kept in step with the
// state, path fills, strokes and clips (an exact clip box or an 8-bit clip
// mask), forms drawn in place or as transparency groups, soft masks rendered
// through a gray device.
#pragma once

#include <cstdint>

#include "base/path.h"
#include "raster/scan_converter.h"
#include "render/device/render_device.h"

namespace vex {

class BitmapDeviceBase;
class Raster32;
class Raster8;

class RgbaDevice : public TextDrawingDevice {
 public:
  // Opaque black colours, the first state's clip box the whole bitmap device.
  RgbaDevice(BitmapDeviceBase* bitmap, int32_t imageMode);
  ~RgbaDevice() override;

  void endRun() override;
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

  // Fills a device-space path with one colour through the clip and the soft
  // mask (directly into the bitmap device when nothing limits it).
  void fillDevicePath(const PathData& path, uint32_t colour, bool nonzero);
  // Paints a shading through a device-space area (the whole clip when it has
  // fewer than 2 nodes), within a second device-space path when one is
  // given (a pattern's shading BBox), with an alpha byte.
  void paintShading(const PathData& area, PdfShadingBase* shading, uint32_t alpha, bool nonzero,
                    const PathData* limit = nullptr);

  BitmapDeviceBase* bitmapDevice;
  PathData strokeOutline;
  ScanConverter scanConverter;
  int32_t imageMode;
  // The most bytes of intermediate raster an axis-aligned image that cannot
  // go straight to the bitmap device is drawn through at a time: it is drawn
  // in bands of rows, each finished (clip, masks, alpha) and blended before
  // the next. Every pixel depends only on its own position, so the bands give
  // the pixels one raster over the whole image box would.
  int64_t imageBandBytes = int64_t(1) << 20;
  uint32_t fillArgb = 0xFF000000;
  uint32_t strokeArgb = 0xFF000000;

 private:
  void refreshColours();
  // Sets the bitmap device's overprint flag for one paint (fill or stroke
  // paint); the returned flags go back to endOverprint.
  uint32_t beginOverprint(bool stroke);
  void endOverprint(uint32_t saved);
  // Image drawing: palette indices or a 32-bit bitmap under the per-pixel
  // CTM, d being the image's unit square on the device.
  void drawIndexedImage(const FixedRect& d, Raster8& indices, const uint32_t palette[256], bool interpolate);
  void drawRgbaImage(const FixedRect& d, Raster32& bitmap, bool hasMask, bool interpolate);
  bool drawFedImage(const FixedRect& d, PdfImage* image, const Matrix& ctm, bool interpolate);
  bool directImageAllowed(const FixedRect& d) const;
  bool imageBounds(const FixedRect& d, int32_t box[4]) const;
  void finishImageRaster(Raster32& raster, const int32_t box[4]);
  // Draws an axis-aligned image over box in bands: draw(raster, band) puts
  // the image into a zeroed raster whose pixel (0, 0) is device pixel
  // (band[0], band[1]); each band is then finished.
  template <class Draw>
  void drawImageBands(const int32_t box[4], Draw draw);
  int32_t imageSmoothing(bool interpolate) const;
  void drawGroup(FormXObject* form, PdfResources* callerResources);
  void prepareBlend();
  FixedRect bitmapBox() const;

  PathData scratch_;     // flattened path of a stroke
  PathData devicePath_;  // a path mapped to device space
  PathData shadeArea_;   // the BBox area of a shading
};

// Colour word of 16 components in a space with an alpha byte; alpha 0 (paints
// nothing) when the space cannot convert them.
uint32_t colourWord(const void* space, const uint32_t components[16], uint32_t alpha);

}  // namespace vex
