/*
 * Turns a polygon's or polyline's dictionary entry into a path, turns a path back into the
 * Vertices array, and builds the polyline's drawing from it. The readers count the nodes they ask
 * for and compare with what the path holds at the end, so one test covers a failed growth at any
 * step.
 */
#include "annots/annot_poly_geometry.h"

#include "annots/annot_geometry.h"
#include "annots/annot_values.h"
#include "base/pdf_object.h"

namespace vex {

namespace {

// An item that is not a number counts as 0, so its point is kept with that coordinate at zero. The
// index is not checked here; callers test the array's count first.
Fixed26 numberAt(PdfDocument* doc, const PdfArray* a, int32_t i) {
  Fixed26 v = 0;
  return readNumberValue(doc, &a->items[i], &v) ? v : 0;
}

const PdfArray* directArray(const PdfObject* v) {
  return v != nullptr && v->kind == KIND_ARRAY ? v->array : nullptr;
}

// Appends every node of src to dst (the box widened, closes by the close
// rule).
bool appendNodes(const PathData& src, PathData& dst) {
  for (int32_t i = 0; i < src.count; ++i) {
    const PathNode& n = src.nodes[i];
    if (n.type == PATH_CLOSE) {
      if (dst.count < 3 || dst.nodes[dst.count - 1].type == PATH_CLOSE) continue;
    } else {
      rectInclude(dst.bbox, n.x, n.y);
    }
    if (!pathAppendNode(dst, n.type, n.x, n.y)) return false;
  }
  return true;
}

}  // namespace

// The path must come in empty, because expected starts at 0 and is compared with the whole node
// count.
Status readPolyVertices(PdfDocument* doc, const PdfDict* dict, bool polygon, PathData& vertices) {
  if (dict == nullptr) return Status::ok;
  int32_t expected = 0;
  if (const PdfArray* path = directArray(dictFind(dict, "Path"))) {
    // A Path that is too short ends the read here; Vertices is not tried as a substitute.
    if (path->count < 3) return Status::ok;
    const PdfArray* first = directArray(&path->items[0]);
    // A move needs both of its numbers; without them the subpath has no start.
    if (first != nullptr && first->count >= 2) {
      pathMoveTo(vertices, numberAt(doc, first, 0), numberAt(doc, first, 1));
      ++expected;
    }
    for (int32_t i = 1; i < path->count; ++i) {
      const PdfArray* e = directArray(&path->items[i]);
      if (e == nullptr) continue;
      if (e->count == 6) {
        pathCurveTo(vertices, numberAt(doc, e, 0), numberAt(doc, e, 1), numberAt(doc, e, 2), numberAt(doc, e, 3),
                    numberAt(doc, e, 4), numberAt(doc, e, 5));
        // A cubic is stored as three nodes: two controls and the end point.
        expected += 3;
      } else if (e->count == 2) {
        pathLineTo(vertices, numberAt(doc, e, 0), numberAt(doc, e, 1));
        ++expected;
      }
    }
  } else if (const PdfArray* v = directArray(dictFind(dict, "Vertices"))) {
    if (v->count < 4) return Status::ok;
    pathMoveTo(vertices, numberAt(doc, v, 0), numberAt(doc, v, 1));
    ++expected;
    // An odd last number is dropped: seven numbers give points at 0, 2 and 4, and the seventh is
    // ignored.
    for (int32_t i = 2; i + 1 < v->count; i += 2) {
      pathLineTo(vertices, numberAt(doc, v, i), numberAt(doc, v, i + 1));
      ++expected;
    }
    if (polygon && vertices.count >= 3 && vertices.count == expected) {
      pathClose(vertices);
      ++expected;
    }
  }
  // A shortfall means that some node was not stored. The path is emptied so that no caller takes a
  // truncated outline for the real one.
  if (vertices.count != expected) {
    pathReset(vertices);
    return Status::noMemory;
  }
  return Status::ok;
}

bool verticesArray(const PathData& vertices, PdfArray* out) {
  for (int32_t i = 0; i < vertices.count; ++i) {
    // The closing node stands for the way back to the first point, which
    // Vertices already holds: written as a point it would be read back as
    // one more vertex at every edit.
    if (vertices.nodes[i].type == PATH_CLOSE) continue;
    const FixedPoint p = nodePoint(vertices, i);
    // After false the array may end in an x without its y, so it should not be stored.
    if (!arrayAppendReal(out, p.x) || !arrayAppendReal(out, p.y)) return false;
  }
  return true;
}

Status buildPolyLinePaths(const PathData& vertices, LineEndingStyle startStyle, LineEndingStyle endStyle,
                          Fixed26 width, PathData& stroke, PathData& fill) {
  const int32_t n = vertices.count;
  if (n >= 2) {
    // With two vertices both endings use the same segment, each seen from its own end.
    FixedPoint first = nodePoint(vertices, 0);
    VEX_TRY(buildLineEnding(stroke, fill, first, nodePoint(vertices, 1), startStyle, width));
    FixedPoint last = nodePoint(vertices, n - 1);
    VEX_TRY(buildLineEnding(stroke, fill, last, nodePoint(vertices, n - 2), endStyle, width));
  }
  return appendNodes(vertices, stroke) ? Status::ok : Status::noMemory;
}

}  // namespace vex
