// The vertices of Polygon and PolyLine annotations: read from Path (curves
// allowed) or Vertices, written back as Vertices, and the PolyLine's
// drawing with its line endings.
#pragma once

#include <cstdint>

#include "annots/line_endings.h"
#include "base/path.h"
#include "base/status.h"

namespace vex {

class PdfDocument;
struct PdfArray;
struct PdfDict;

// Appends the vertices to the (empty) path. Path, when it is an array, wins:
// under three elements it gives nothing; else its first element (an array
// of at least two numbers) is the move, and every later array of six
// numbers a cubic, of two a line; other elements are skipped. Without Path,
// Vertices of at least four numbers gives a move and a line per further
// pair. A polygon read from Vertices is closed when it has three or more
// nodes. Both must be direct arrays. Status::noMemory when the path could
// not grow (it then holds nothing).
Status readPolyVertices(PdfDocument* doc, const PdfDict* dict, bool polygon, PathData& vertices);

// Vertices as written back: x and y of every node in order; a close node
// adds nothing (the first point is already there). False when the array
// could not grow.
bool verticesArray(const PathData& vertices, PdfArray* out);

// The PolyLine drawing: the endings at the first and the last vertex (each
// turned toward its neighbour; none with fewer than two vertices, and a
// close node standing for its subpath's start), then the vertices, into
// stroke; the closed endings' insides into fill.
Status buildPolyLinePaths(const PathData& vertices, LineEndingStyle startStyle, LineEndingStyle endStyle,
                          Fixed26 width, PathData& stroke, PathData& fill);

}  // namespace vex
