// The API operations behind the Page exports that create edit boxes,
// shapes and lines: each holds the document mutex around its creator of
// src/editing and answers its result. Geometry arrives in page
// coordinates, already converted by the caller (the exports invert the
// caller's matrix, the script objects pass page coordinates); widths and
// sizes are Fixed26, colours 0xAARRGGBB. The writable test belongs to the
// callers. A coordinate, width or size past the annotation number limit
// (NaN and the infinities arrive saturated, past it) is refused before
// anything is made.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/path.h"

namespace vex {

class DocHandle;
class PdfPage;

bool apiAddAnnotEditbox(DocHandle* doc, PdfPage* page, const FixedRect& rect, uint32_t textColor, Fixed26 lineWidth,
                        uint32_t fillColor, Fixed26 textSize, uint32_t styleColor);
bool apiAddAnnotEllipse(DocHandle* doc, PdfPage* page, const FixedRect& rect, Fixed26 width, uint32_t color,
                        uint32_t fillColor);
bool apiAddAnnotRect(DocHandle* doc, PdfPage* page, const FixedRect& rect, Fixed26 width, uint32_t color,
                     uint32_t fillColor);
// winding: the non-zero rule, else even-odd.
bool apiAddAnnotGlyph(DocHandle* doc, PdfPage* page, const PathData& path, uint32_t color, bool winding);
bool apiAddAnnotLine(DocHandle* doc, PdfPage* page, const FixedPoint& pt1, const FixedPoint& pt2, int32_t style1,
                     int32_t style2, Fixed26 width, uint32_t color, uint32_t interiorColor);
bool apiAddAnnotPolygon(DocHandle* doc, PdfPage* page, const PathData& path, uint32_t color, uint32_t fillColor,
                        Fixed26 width);
bool apiAddAnnotPolyline(DocHandle* doc, PdfPage* page, const PathData& path, int32_t style1, int32_t style2,
                         uint32_t color, uint32_t fillColor, Fixed26 width);

// The path check of the polygon and polyline callers: at least two nodes,
// every node from the second on a line or curve node (a move or close
// there refuses), except that a polygon's last node may be anything (a
// close may end it).
bool polyPathAccepted(const PathData& path, bool polygon);

// The factor a caller's matrix (already inverted) scales widths and sizes
// by: |b| when a is 0, |a| when b is 0, else the single-precision length
// of (a, b).
Fixed26 matrixWidthScale(const Matrix& inverted);

}  // namespace vex
