/*
 * Converts handwriting on a canvas to page coordinates, either as a path with one pen width or as
 * a coloured image with its rectangle. Both routes add orgx and orgy while still in bitmap pixels,
 * then apply the inverse of pageToBitmap. handwritingWithinLimit tests the matrix, the origin and
 * the mapped size; the two converters do not repeat those tests, so it belongs before them.
 */
#include "jni/hwriting_annot.h"

#include <algorithm>
#include <cmath>

#include "api/annot_numbers.h"
#include "base/fixed26.h"
#include "viewer/hwriting_canvas.h"

namespace vex {

namespace {

Fixed26 absFixed(Fixed26 v) { return v < 0 ? fixedWrapNeg(v) : v; }

// 1/128 pixel to Fixed26.
Fixed26 fromUnits(int64_t v) { return static_cast<Fixed26>(v) * (1 << 19); }

}  // namespace

// Length of the vector (a, b): a = 3 and b = 4 give 5. When either is zero the other's magnitude
// is returned directly, with no rounding through float.
Fixed26 matrixScale(const Matrix& m) {
  if (m.a == 0) return absFixed(m.b);
  if (m.b == 0) return absFixed(m.a);
  const float a = fixedToFloat(m.a), b = fixedToFloat(m.b);
  return fixedFromFloat(std::sqrt(a * a + b * b));
}

bool handwritingWithinLimit(const HWritingCanvas& canvas, const Matrix& pageToBitmap, Fixed26 orgx, Fixed26 orgy) {
  if (canvas.pointCount() == 0) return true;
  if (!apiAnnotMatrixOk(pageToBitmap) || !apiAnnotFixedOk(orgx) || !apiAnnotFixedOk(orgy)) return false;
  Matrix inverse = pageToBitmap;
  invertMatrix(inverse);
  int32_t box[4];
  handwritingBounds(canvas, box);
  // A pixel more on each side: the image's rectangle is rounded out to whole pixels.
  const FixedRect r = {fromUnits(box[0]) - FIXED26_ONE + orgx, fromUnits(box[1]) - FIXED26_ONE + orgy,
                       fromUnits(box[2]) + FIXED26_ONE + orgx, fromUnits(box[3]) + FIXED26_ONE + orgy};
  return apiAnnotMappedOk(inverse, r) &&
         apiAnnotScaledOk(fromUnits(2 * static_cast<int64_t>(canvas.halfMinWidth())), matrixScale(inverse));
}

// Equal half-widths mean a single pen width describes every stroke, which is all
// handwritingInkPath can return.
bool handwritingIsInk(const HWritingCanvas& canvas) { return canvas.halfMinWidth() == canvas.halfMaxWidth(); }

// On false, out has been reset and width is not written.
bool handwritingInkPath(const HWritingCanvas& canvas, const Matrix& pageToBitmap, Fixed26 orgx, Fixed26 orgy,
                        PathData& out, Fixed26& width) {
  pathReset(out);
  Matrix inverse = pageToBitmap;
  invertMatrix(inverse);
  handwritingToPath(canvas, out);
  if (out.count == 0) return false;
  // The box is shifted together with the nodes so that both agree when the inverse is applied.
  if (orgx != 0 || orgy != 0) {
    out.bbox.x0 += orgx;
    out.bbox.x1 += orgx;
    out.bbox.y0 += orgy;
    out.bbox.y1 += orgy;
    for (int32_t i = 0; i < out.count; ++i) {
      if (out.nodes[i].type == 4) continue;
      out.nodes[i].x += orgx;
      out.nodes[i].y += orgy;
    }
  }
  transformPath(out, inverse);
  // The pen width in pixels (twice the half-width) times the scale.
  width = fixedMul(fromUnits(2 * static_cast<int64_t>(canvas.halfMinWidth())), matrixScale(inverse));
  return true;
}

std::unique_ptr<Raster32> handwritingImage(const HWritingCanvas& canvas, const Matrix& pageToBitmap, Fixed26 orgx,
                                           Fixed26 orgy, FixedRect& rect) {
  if (canvas.pointCount() == 0) return nullptr;
  int32_t box[4];
  handwritingBounds(canvas, box);
  // Whole pixels, clipped to the canvas: its mask is all the ink there is.
  int64_t x0 = box[0] >> 7, y0 = box[1] >> 7;
  // Start edges round down and end edges up: units 130 to 300 become pixels 1 to 3, two pixels
  // wide.
  int64_t x1 = (int64_t{box[2]} + 127) >> 7, y1 = (int64_t{box[3]} + 127) >> 7;
  const Raster8& mask = canvas.mask();
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, mask.width);
  y1 = std::min<int64_t>(y1, mask.height);
  // Ink wholly outside the canvas ends here, with rect untouched.
  if (x1 <= x0 || y1 <= y0) return nullptr;
  auto image = std::make_unique<Raster32>();
  const int32_t w = static_cast<int32_t>(x1 - x0), h = static_cast<int32_t>(y1 - y0);
  if (!image->initZeroed(w, h, w * 4)) return nullptr;
  const uint32_t colour = canvas.colour();  // 0xFFRRGGBB: bytes B, G, R, A
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(image->rowAt(y));
    for (int32_t x = 0; x < w; ++x) row[x] = colour;
  }
  // The negative offset brings mask pixel (x0, y0) onto image pixel (0, 0).
  image->applyMask(&mask, static_cast<int32_t>(-x0), static_cast<int32_t>(-y0));
  // Built from the clipped pixel edges, not the ink's box, so the rectangle matches the image's
  // size exactly.
  rect = {fromUnits(x0 * 128) + orgx, fromUnits(y0 * 128) + orgy, fromUnits(x1 * 128) + orgx,
          fromUnits(y1 * 128) + orgy};
  Matrix inverse = pageToBitmap;
  invertMatrix(inverse);
  transformRect(inverse, rect);
  return image;
}

}  // namespace vex
