#include "annots/annot_ink_geometry.h"

#include "annots/annot_values.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"

namespace vex {

namespace {

// The dot of a single point reaches this many raw units up and right.
constexpr Fixed26 INK_DOT_REACH = 64;

Fixed26 numberAt(PdfDocument* doc, const PdfArray* a, int32_t i) {
  Fixed26 v = 0;
  return readNumberValue(doc, &a->items[i], &v) ? v : 0;
}

void emptyPath(PathData& path) {
  path.count = 0;
  rectSetEmpty(path.bbox);
}

// Appends one node with its box; false when the path could not grow.
bool put(PathData& path, int32_t type, Fixed26 x, Fixed26 y) {
  if (type != PATH_CLOSE) rectInclude(path.bbox, x, y);
  return pathAppendNode(path, type, x, y);
}

// A line to (x, y), then the smoothing of the last three nodes; false when
// the path lost its nodes.
bool smoothTo(PathData& path, Fixed26 x, Fixed26 y) {
  const int32_t before = path.count;
  if (!put(path, PATH_LINE, x, y)) return false;
  smoothPathTail(path);
  return path.count >= before;
}

}  // namespace

Status readInkPoints(PdfDocument* doc, const PdfObject* inkList, PathData& points) {
  PdfValue list;
  resolveInto(doc, list.get(), inkList);
  if (list->kind != KIND_ARRAY) return Status::ok;
  for (int32_t i = 0; i < list->array->count; ++i) {
    PdfValue stroke;
    resolveInto(doc, stroke.get(), &list->array->items[i]);
    if (stroke->kind != KIND_ARRAY) continue;
    const PdfArray* a = stroke->array;
    if (a->count < 2) continue;
    bool ok = put(points, PATH_MOVE, numberAt(doc, a, 0), numberAt(doc, a, 1));
    for (int32_t k = 2; ok && k + 1 < a->count; k += 2) ok = put(points, PATH_LINE, numberAt(doc, a, k), numberAt(doc, a, k + 1));
    if (!ok) {
      pathReset(points);
      return Status::noMemory;
    }
  }
  return Status::ok;
}

Status smoothInkPoints(const PathData& points, PathData& strokes) {
  emptyPath(strokes);
  bool ok = true;
  for (int32_t i = 0; ok && i < points.count; ++i) {
    const PathNode& n = points.nodes[i];
    if (n.type == PATH_MOVE) {
      ok = put(strokes, PATH_MOVE, n.x, n.y);
      const bool single = i + 1 >= points.count || points.nodes[i + 1].type == PATH_MOVE;
      if (ok && single) {
        const Fixed26 x = fixedWrapAdd(n.x, INK_DOT_REACH), y = fixedWrapAdd(n.y, INK_DOT_REACH);
        ok = smoothTo(strokes, x, y) && smoothTo(strokes, x, y);
      }
    } else if (n.type != PATH_CLOSE) {
      ok = smoothTo(strokes, n.x, n.y);
    }
  }
  if (!ok) {
    pathReset(strokes);
    return Status::noMemory;
  }
  return Status::ok;
}

Status inkPointsFromPath(const PathData& path, PathData& points) {
  emptyPath(points);
  bool ok = true;
  FixedPoint start = {0, 0};
  int32_t strokeFirst = -1;   // index in points of the current stroke's move
  int32_t moveIndex = -1;     // index in path of the current stroke's move
  bool strokeIsDot = false;   // move, midpoint line, quadratic ending on its control, line to it
  for (int32_t i = 0; ok && i < path.count; ++i) {
    const PathNode& n = path.nodes[i];
    const bool nextIsQuad = i + 1 < path.count && path.nodes[i + 1].type == PATH_QUAD;
    switch (n.type) {
      case PATH_MOVE:
        start = {n.x, n.y};
        moveIndex = i;
        strokeFirst = points.count;
        strokeIsDot = false;
        ok = put(points, PATH_MOVE, n.x, n.y);
        break;
      case PATH_QUAD: {
        // The control is the point drawn through; the end is a midpoint.
        ok = put(points, PATH_LINE, n.x, n.y);
        if (i + 1 < path.count) {
          const PathNode& end = path.nodes[i + 1];
          strokeIsDot = i == moveIndex + 2 && end.x == n.x && end.y == n.y;
          ++i;
        }
        break;
      }
      case PATH_CUBIC:
        ok = put(points, PATH_LINE, n.x, n.y);
        break;
      case PATH_CLOSE:
        ok = put(points, PATH_LINE, start.x, start.y);
        break;
      default: {
        // The line from the move to the first midpoint is no point of its own.
        const bool midpoint = i > 0 && path.nodes[i - 1].type == PATH_MOVE && nextIsQuad;
        if (!midpoint) ok = put(points, PATH_LINE, n.x, n.y);
        break;
      }
    }
    // A dot: its points are the move, the quadratic's control and the last
    // line, both 2^-20 away; it is the single point it was made from.
    const bool strokeEnds = i + 1 >= path.count || path.nodes[i + 1].type == PATH_MOVE;
    if (ok && strokeEnds && strokeIsDot && strokeFirst >= 0 && points.count == strokeFirst + 3) {
      const PathNode& p = points.nodes[strokeFirst];
      const PathNode& q = points.nodes[strokeFirst + 2];
      const Fixed26 dx = fixedWrapSub(q.x, p.x), dy = fixedWrapSub(q.y, p.y);
      if (dx >= 0 && dx <= 4 * INK_DOT_REACH && dy >= 0 && dy <= 4 * INK_DOT_REACH) points.count = strokeFirst + 1;
    }
  }
  if (!ok) {
    pathReset(points);
    return Status::noMemory;
  }
  return Status::ok;
}

bool inkListArray(const PathData& points, PdfArray* out) {
  PdfArray stroke;
  for (int32_t i = 0; i < points.count; ++i) {
    const PathNode& n = points.nodes[i];
    if (n.type == PATH_MOVE && stroke.count > 0) {
      if (!arrayAppendArray(out, &stroke)) return false;
      clearArray(&stroke);
    }
    if (!arrayAppendReal(&stroke, n.x) || !arrayAppendReal(&stroke, n.y)) return false;
  }
  return stroke.count == 0 || arrayAppendArray(out, &stroke);
}

Status copyInkPoints(const PathData& src, PathData& dst) {
  if (&src == &dst) return Status::ok;
  emptyPath(dst);
  for (int32_t i = 0; i < src.count; ++i) {
    const PathNode& n = src.nodes[i];
    if (!put(dst, n.type, n.x, n.y)) {
      pathReset(dst);
      return Status::noMemory;
    }
  }
  return Status::ok;
}

}  // namespace vex
