// What the RGBA and gray devices share of image drawing: the CTM divided to a
// raster's pixels, the opaque-mask test, the state's soft mask set aside
// while an image brings its own mask, the image mask drawn under the CTM,
// and the affine draw of one raster into another of the same depth.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class PdfImage;
class RenderDevice;
class Raster;
class Raster8;
struct GState;

// The CTM with a and b divided by the raster's width, c and d by its height,
// so that raster pixel (i, j) covers the image-space square [i, i+1] x
// [j, j+1]; a zero size gives the largest Fixed26.
Matrix matrixPerPixel(const Matrix& ctm, int32_t width, int32_t height);

// How far a JPEG colour image drawn under ctm may be decoded smaller by the
// JPEG decoder (1, 2, 4 or 8): only where the device would shrink it by
// averaging anyway (imageMode 1 or more, axis-aligned or quarter-turned),
// keeping at least one sample per device pixel on both sides, and only for
// an image that can be read again from its stream if a later draw needs
// more. 1 for anything else, but 8 for JPEG data far too short for its size
// (marked HOLLOW_JPEG on the image, so later draws of its bitmap agree).
int32_t colourDecodeReduction(PdfImage* image, const Matrix& ctm, int32_t imageMode);

// Prepares a loaded image for a colour decode at reduce: a kept colour
// bitmap coarser than that is released and the image loaded again (keeping
// the few-images flag the draw was given).
void keepFineEnoughColour(PdfImage* image, int32_t reduce);

// The image's matte colour word (alpha byte 0 without Matte).
uint32_t imageMatteWord(const PdfImage* image);

// True when a stencil or Mask raster needs no masking: no matte, and the
// image is already marked opaque or the raster is at most 16 x 16 and all 255
// (the image is then marked).
bool maskIsOpaque(PdfImage* image, const Raster8& mask);

// The state's soft mask, set aside while an image's own mask occupies the
// slot.
struct SavedSoftMask {
  Raster8* mask = nullptr;
  int32_t borrowed = 0;
  uint32_t colour = 0;
  int32_t x = 0, y = 0;
  bool held = false;

  // Takes the state's soft mask out of it.
  void take(GState& s);
  // Frees the mask the image put into the state and puts the saved one back.
  void putBack(GState& s);
};

// Replaces the state's soft mask by mask drawn under ctm (mask pixels to
// device) over deviceBox clamped to the target (targetWidth x targetHeight);
// the new mask carries the matte word. No mask when nothing remains or
// nothing can be allocated.
void setImageMask(GState& s, const FixedRect& deviceBox, const Raster8* mask, const Matrix& ctm, uint32_t matte,
                  bool interpolate, int32_t imageMode, int32_t targetWidth, int32_t targetHeight);

// The mask an image brings (its stencil Mask child, else its SMask child)
// put into the state's soft-mask slot under the image's CTM, the state's own
// soft mask set aside in saved first; an opaque stencil puts no mask. No
// change when the image has no decodable child. colourReduce is the JPEG
// reduction the image's colour is decoded at (an SMask of the image's size
// is then averaged at least as much).
void setImageChildMask(GState& s, PdfImage* image, const FixedRect& deviceBox, const Matrix& ctm,
                       int32_t imageMode, int32_t targetWidth, int32_t targetHeight, SavedSoftMask& saved,
                       int32_t colourReduce = 1);

// Fills the rectangle (0, 0)-(w, h) of user space (nonzero, not added to the
// text clip) in the device's fill paint.
void fillUserRect(RenderDevice* device, int32_t w, int32_t h);

// Draws source under m into target (same depth) whose pixel (0, 0) lies at
// device pixel origin: interpolating for magnified sources up to 1024 x 1024.
void drawRasterAffine(const Raster& source, const Matrix& m, const int32_t origin[2], Raster* target);

// The destination rectangle of a raster of w x h pixels under an axis-aligned
// per-pixel matrix, less the origin (x1 < x0 or y1 < y0 when flipped).
FixedRect scaledDestination(const Matrix& m, int32_t w, int32_t h, int32_t originX, int32_t originY);

// The same rectangle with each edge moved outward to whole pixels.
FixedRect pixelAlignedDestination(const FixedRect& r);

// The upright matrix of a quarter-turned per-pixel matrix (a = d = 0) for
// the raster turned a quarter turn clockwise, h being the unturned height.
Matrix quarterTurnMatrix(const Matrix& m, int32_t h);

}  // namespace vex
