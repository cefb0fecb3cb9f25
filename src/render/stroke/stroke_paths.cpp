// Path helpers of the stroker: subpath copies without repeated points,
// reversal and round dots.
#include "base/mem.h"
#include "render/stroke/stroker.h"

namespace vex {

namespace {

bool samePoint(const PathNode& n, const FixedPoint& p) { return n.x == p.x && n.y == p.y; }

void emptyPath(PathData& p) {
  p.count = 0;
  rectSetEmpty(p.bbox);
}

// Capacity of at least `want` nodes (64-bit request); a failed growth empties
// the path as every append does.
void reserveNodes(PathData& p, int64_t want) {
  want = (want + 255) & ~int64_t(255);
  if (p.nodes && p.capacity >= want) return;
  if (want > INT32_MAX) return;  // left to the appends, which stop at the path limit
  void* block = memRealloc(p.nodes, static_cast<size_t>(want) * sizeof(PathNode));
  if (!block) {
    pathReset(p);
    return;
  }
  p.nodes = static_cast<PathNode*>(block);
  p.capacity = static_cast<int32_t>(want);
}

}  // namespace

void pathMoveToUnique(PathData& path, const FixedPoint& p) {
  rectInclude(path.bbox, p.x, p.y);
  if (path.nodes && path.count > 0) {
    PathNode& last = path.nodes[path.count - 1];
    if (last.type != PATH_CLOSE && samePoint(last, p)) return;
    if (last.type == PATH_MOVE) {
      last.x = p.x;
      last.y = p.y;
      return;
    }
  }
  pathAppendNode(path, PATH_MOVE, p.x, p.y);
}

void pathLineToUnique(PathData& path, const FixedPoint& p) {
  if (path.nodes && path.count > 0) {
    const PathNode& last = path.nodes[path.count - 1];
    if (last.type != PATH_CLOSE && samePoint(last, p)) return;
  }
  pathLineTo(path, p.x, p.y);
}

int32_t extractSubpath(const PathData& path, int32_t start, PathData& scratch) {
  emptyPath(scratch);
  const int32_t n = path.nodes ? path.count : 0;
  // A subpath never starts at a close node: it would be a point at (0, 0).
  while (start < n && path.nodes[start].type == PATH_CLOSE) start++;
  if (start >= n) return -1;
  pathMoveToUnique(scratch, {path.nodes[start].x, path.nodes[start].y});
  int32_t i = start + 1;
  while (i < n) {
    const PathNode& node = path.nodes[i];
    if (node.type == PATH_LINE) {
      pathLineToUnique(scratch, {node.x, node.y});
      i += 1;
    } else if (node.type == PATH_QUAD && i + 1 < n) {
      const PathNode& e = path.nodes[i + 1];
      pathQuadTo(scratch, node.x, node.y, e.x, e.y);
      i += 2;
    } else if (node.type == PATH_CUBIC && i + 2 < n) {
      const PathNode& c2 = path.nodes[i + 1];
      const PathNode& e = path.nodes[i + 2];
      pathCurveTo(scratch, node.x, node.y, c2.x, c2.y, e.x, e.y);
      i += 3;
    } else if (node.type == PATH_CLOSE) {
      if (scratch.nodes && scratch.count > 2 && scratch.nodes[scratch.count - 1].type != PATH_CLOSE)
        pathAppendNode(scratch, PATH_CLOSE, 0, 0);
      i += 1;
      break;
    } else {
      break;  // a move (or a truncated curve) starts the next subpath
    }
  }
  return i < n ? i : -1;
}

void reversePath(const PathData& src, PathData& dst) {
  emptyPath(dst);
  if (!src.nodes || src.count <= 0) return;
  reserveNodes(dst, src.count);
  // Curve nodes are read forward into whole segments first; the walk then
  // goes backward over segments. `pending` is the kind of the segment that
  // ends at the point written last: the segment to write toward the next
  // point met.
  enum { NONE, LINE, QUAD, CUBIC };
  int pending = NONE;
  FixedPoint c1 = {0, 0}, c2 = {0, 0};
  bool closed = false;
  // Start index of each segment (its end point node is the last of it).
  int32_t i = src.count - 1;
  while (i >= 0) {
    const PathNode& node = src.nodes[i];
    if (node.type == PATH_CLOSE) {
      closed = true;
      pending = NONE;
      i -= 1;
      continue;
    }
    // Find the segment ending at node i: cubic end (three type-3 nodes),
    // quadratic end (a line after a type-2 node), else a move or line.
    int kind = node.type == PATH_MOVE ? NONE : LINE;
    int32_t first = i;
    FixedPoint k1 = {0, 0}, k2 = {0, 0};
    if (node.type == PATH_CUBIC && i >= 2 && src.nodes[i - 1].type == PATH_CUBIC && src.nodes[i - 2].type == PATH_CUBIC) {
      kind = CUBIC;
      k1 = {src.nodes[i - 2].x, src.nodes[i - 2].y};
      k2 = {src.nodes[i - 1].x, src.nodes[i - 1].y};
      first = i - 2;
    } else if (node.type == PATH_LINE && i >= 1 && src.nodes[i - 1].type == PATH_QUAD) {
      kind = QUAD;
      k1 = {src.nodes[i - 1].x, src.nodes[i - 1].y};
      first = i - 1;
    }
    const FixedPoint p = {node.x, node.y};
    if (pending == CUBIC) {
      pathCurveTo(dst, c2.x, c2.y, c1.x, c1.y, p.x, p.y);
    } else if (pending == QUAD) {
      pathQuadTo(dst, c1.x, c1.y, p.x, p.y);
    } else if (pending == LINE) {
      pathLineTo(dst, p.x, p.y);
    } else {
      pathMoveTo(dst, p.x, p.y);
    }
    pending = kind;
    c1 = k1;
    c2 = k2;
    if (node.type == PATH_MOVE && closed) {
      if (dst.nodes && dst.count > 2 && dst.nodes[dst.count - 1].type != PATH_CLOSE)
        pathAppendNode(dst, PATH_CLOSE, 0, 0);
      closed = false;
    }
    i = first - 1;
  }
}

void appendDot(PathData& out, Fixed26 x, Fixed26 y, Fixed26 width) {
  const Fixed26 r = fixedShiftRight(width, 1);
  const Fixed26 k = fixedMul(r, 37029596);  // r * 4/3 (sqrt 2 - 1): a quarter circle as one cubic
  // Wrapping sums: coordinates come from files.
  const Fixed26 xl = fixedWrapSub(x, r), xr = fixedWrapAdd(x, r), yl = fixedWrapSub(y, r), yh = fixedWrapAdd(y, r);
  const Fixed26 xkl = fixedWrapSub(x, k), xkr = fixedWrapAdd(x, k), ykl = fixedWrapSub(y, k), ykh = fixedWrapAdd(y, k);
  pathMoveTo(out, xl, y);
  pathCurveTo(out, xl, ykh, xkl, yh, x, yh);
  pathCurveTo(out, xkr, yh, xr, ykh, xr, y);
  pathCurveTo(out, xr, ykl, xkr, yl, x, yl);
  pathCurveTo(out, xkl, yl, xl, ykl, xl, y);
  if (out.nodes && out.count >= 3 && out.nodes[out.count - 1].type != PATH_CLOSE) pathAppendNode(out, PATH_CLOSE, 0, 0);
}

}  // namespace vex
