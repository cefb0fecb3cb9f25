// The strokes of an Ink annotation. Each stroke is kept twice: as the
// points the InkList gives (a move, then a line per further point), which
// are what is written back, and as the curve drawn through them (every
// inner point the control of a quadratic between midpoints, as a stroke
// drawn on screen is smoothed). Writing the points rather than the curve's
// nodes keeps a stroke's point count and shape through any number of
// resizes.
#pragma once

#include "base/path.h"
#include "base/status.h"

namespace vex {

class PdfDocument;
struct PdfArray;
struct PdfObject;

// The points of InkList (an array of arrays of numbers; references
// resolved) appended to the (empty) points path: an element of fewer than
// two numbers is skipped, one of two or three is a single point (a move
// alone), a longer one a move and a line per further complete pair.
// Status::noMemory when the path could not grow (it then holds nothing).
Status readInkPoints(PdfDocument* doc, const PdfObject* inkList, PathData& points);

// strokes (emptied first) becomes the drawn curve of the points: a single
// point a dot reaching 2^-20 up and right, two points a line, more the
// smoothed curve.
Status smoothInkPoints(const PathData& points, PathData& strokes);

// The points (emptied first) of a drawn path: a smoothed stroke gives back
// the points it was drawn through (the move, the quadratics' controls and
// the last point; a dot its one point); lines give their points, cubics all
// three of theirs, a close its subpath's start.
Status inkPointsFromPath(const PathData& path, PathData& points);

// InkList: one array of reals (x, y) per stroke of the points. False when an
// array could not grow.
bool inkListArray(const PathData& points, PdfArray* out);

// dst (emptied first) gets every node of src, trailing moves included (a
// single-point stroke is a move alone). Status::noMemory when it could not
// grow.
Status copyInkPoints(const PathData& src, PathData& dst);

}  // namespace vex
