// Annotation geometry in page coordinates: the application works on the
// page as displayed, annotations store user space. These read and set an
// annotation's rectangle, text box, markup rectangles, vertex and ink paths
// and line end points through the page matrix (an upright NoRotate
// annotation keeps its size and pivots on its upper-left corner). A type
// that does not fit the operation gives false and leaves the output as it
// was. The caller holds the document mutex.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/path.h"

namespace vex {

class PdfAnnot;
class PdfPage;

// The annotation's Rect in page coordinates.
void getAnnotRect(const PdfPage* page, const PdfAnnot* annot, FixedRect* out);
// A FreeText's text box (Rect inset by RD), any other type's Rect, in page
// coordinates.
void getEditTextRect(const PdfPage* page, const PdfAnnot* annot, FixedRect* out);
// rect from page coordinates into user space, then the annotation's own
// setRect (which refuses locked annotations).
bool setAnnotRect(const PdfPage* page, PdfAnnot* annot, const FixedRect& rect);

// Text markups (Highlight, Underline, Squiggly, StrikeOut): the number of
// quadrilaterals, and the page-coordinate boxes of the first max of them
// (returns how many were written; 0 for other types or max below 1).
int32_t getMarkupRectCount(const PdfAnnot* annot);
int32_t getMarkupRects(const PdfPage* page, const PdfAnnot* annot, FixedRect* rects, int32_t max);

// Polygon, PolyLine and Ink paths in page coordinates (the Ink path is the
// points the strokes are drawn through, a move then lines per stroke).
bool getPolygonPath(const PdfPage* page, const PdfAnnot* annot, PathData* out);
bool getPolylinePath(const PdfPage* page, const PdfAnnot* annot, PathData* out);
bool getInkPath(const PdfPage* page, const PdfAnnot* annot, PathData* out);
// The same set from page coordinates. setInkPath first sets Rect to the
// path's box grown by half the border width.
bool setPolygonPath(const PdfPage* page, PdfAnnot* annot, const PathData& path);
bool setPolylinePath(const PdfPage* page, PdfAnnot* annot, const PathData& path);
bool setInkPath(const PdfPage* page, PdfAnnot* annot, const PathData& path);

// A Line's start (which 0) or end point in page coordinates.
bool getLinePoint(const PdfPage* page, const PdfAnnot* annot, int32_t which, FixedPoint* out);

}  // namespace vex
