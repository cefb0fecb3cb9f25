// Line, PolyLine and Polygon annotations made on a page. The Line gets its
// own appearance (the line with its two endings, through the "gs1" alpha
// state whatever the alpha) and L in user space; PolyLine and Polygon get
// no appearance: their classes draw them from Vertices, the given path
// mapped into user space and flattened into points (a close repeats its
// subpath's start). Colours are 0xAARRGGBB (CA from the stroke alpha, IC
// from a fill colour of alpha above 0), widths Fixed26, endings the codes
// 0-9 of the line-ending table (anything else is "None"). Points and paths
// are in page coordinates. Every step that can refuse runs before anything
// is stored. The caller holds the document mutex.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/path.h"

namespace vex {

class PdfPage;

bool addAnnotLine(PdfPage* page, const FixedPoint& p1, const FixedPoint& p2, int32_t startStyle, int32_t endStyle,
                  Fixed26 width, uint32_t strokeColor, uint32_t fillColor);
bool addAnnotPolyline(PdfPage* page, const PathData& path, int32_t startStyle, int32_t endStyle,
                      uint32_t strokeColor, uint32_t fillColor, Fixed26 width);
bool addAnnotPolygon(PdfPage* page, const PathData& path, uint32_t strokeColor, uint32_t fillColor, Fixed26 width);

// The vertex count Vertices gets for a path of count nodes (curves
// flattened), computed in 64 bits; -1 when the array would not fit.
int64_t polyVertexBound(int64_t count);

}  // namespace vex
