// Geometry that belongs to particular annotation kinds, in page coordinates:
// Ink strokes, Polygon and PolyLine vertices, Line end points and ending
// styles, the rectangles of text markups. The getters read loaded state
// without the document mutex; the setters take it. A kind without the
// property gives 0, null or false and nothing changes. The exports check the
// handles and the writable flag.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/path.h"

namespace vex {

class DocHandle;
class PdfAnnot;
class PdfPage;

// A new path (pathInit'ed, the caller frees it with pathReset and delete)
// holding the strokes of an Ink, the vertices of a Polygon or PolyLine, in
// page coordinates; null for another kind or when memory runs out.
PathData* apiGetAnnotInkPath(DocHandle* doc, PdfPage* page, PdfAnnot* annot);
PathData* apiGetAnnotPolygonPath(DocHandle* doc, PdfPage* page, PdfAnnot* annot);
PathData* apiGetAnnotPolylinePath(DocHandle* doc, PdfPage* page, PdfAnnot* annot);
// Replace them from a path in page coordinates (the path is only read): 1
// after the change, 0 for another kind.
int32_t apiSetAnnotInkPath(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const PathData* path);
int32_t apiSetAnnotPolygonPath(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const PathData* path);
int32_t apiSetAnnotPolylinePath(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const PathData* path);

// A Line's start point (idx 0) or end point (any other idx): 1, or 0 for
// another kind.
int32_t apiGetAnnotLinePoint(DocHandle* doc, PdfPage* page, PdfAnnot* annot, int32_t idx, FixedPoint* out);

// (end << 16) | start of a Line or PolyLine; 0 for other kinds.
int32_t annotLineStyle(const PdfAnnot* annot);
// Splits the word into start (low 16 bits) and end (high 16 bits) and
// gives each to the class setter only when it is a style number 0-9 (any
// other number leaves that end as it was), both under one hold of the
// mutex. True for a Line or PolyLine, false for other kinds.
bool apiSetAnnotLineStyle(DocHandle* doc, PdfAnnot* annot, int32_t style);

// The quadrilaterals of a Highlight, Underline, Squiggly or StrikeOut (0 for
// other kinds), and the page-coordinate boxes of at most max of them (how
// many were written).
int32_t apiGetAnnotMarkupRectCount(DocHandle* doc, PdfPage* page, PdfAnnot* annot);
int32_t apiGetAnnotMarkupRects(DocHandle* doc, PdfPage* page, PdfAnnot* annot, FixedRect* rects, int32_t max);

}  // namespace vex
