// What Page.addAnnotHWriting makes of a handwriting canvas before it creates
// the annotation: for a constant-width pen the strokes' centre lines in page
// coordinates with the pen width there (an Ink annotation), otherwise the
// ink as an image with its coverage as alpha and the page rectangle it
// covers (a bitmap stamp). Both take the page-to-bitmap matrix of the view
// and the canvas's offset (orgx, orgy) in that bitmap.
#pragma once

#include <cstdint>
#include <memory>

#include "base/geometry.h"
#include "base/path.h"
#include "raster/raster32.h"

namespace vex {

class HWritingCanvas;

// The length of the vector (a, b) of a matrix, by which widths in bitmap
// units become page units: |b| when a is 0, |a| when b is 0, otherwise the
// single-precision hypotenuse.
Fixed26 matrixScale(const Matrix& m);

// Whether the canvas's strokes at (orgx, orgy), the rectangle of their
// image rounded out to whole pixels and the pen width all map to page
// coordinates within the annotation number limit (the matrix, its inverse
// and the offsets within it too); true for a canvas without strokes, which
// the two makers below refuse.
bool handwritingWithinLimit(const HWritingCanvas& canvas, const Matrix& pageToBitmap, Fixed26 orgx, Fixed26 orgy);

// True for a pen of one width (equal half minimum and maximum).
bool handwritingIsInk(const HWritingCanvas& canvas);

// The strokes as a path in page coordinates (out is emptied first) and the
// pen width in page units; false when the canvas has no stroke.
bool handwritingInkPath(const HWritingCanvas& canvas, const Matrix& pageToBitmap, Fixed26 orgx, Fixed26 orgy,
                        PathData& out, Fixed26& width);

// The ink as a 32-bit image (bytes B, G, R, A: the canvas colour with the
// coverage as alpha) over the strokes' bounds clipped to the canvas, and its
// rectangle in page coordinates. Null when nothing of the ink lies on the
// canvas or the image cannot be allocated.
std::unique_ptr<Raster32> handwritingImage(const HWritingCanvas& canvas, const Matrix& pageToBitmap, Fixed26 orgx,
                                           Fixed26 orgy, FixedRect& rect);

}  // namespace vex
