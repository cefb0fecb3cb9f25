/*
 * Builds and reworks paths held as one growable block of nodes plus a bounding box. A curve is
 * stored as its control nodes followed by a PATH_LINE node for its end point, so code walking the
 * nodes must take a curve's nodes as one group. The box takes in control points as well as end
 * points, and close nodes carry no position, so loops over coordinates skip them. The drawing
 * calls widen the box and then append through pathAppendNode, which owns the growth; the other
 * routines copy, transform, smooth, flatten or print the finished nodes.
 */
#include "base/path.h"

#include <cstring>

#include "base/flatten.h"
#include "base/mem.h"
#include "base/number_text.h"

namespace vex {

// The most nodes a path can hold: its count is a signed 32-bit number, and the
// block size must be addressable.
static constexpr int64_t PATH_MAX_NODES =
    static_cast<int64_t>(INT32_MAX) < static_cast<int64_t>(PTRDIFF_MAX / sizeof(PathNode))
        ? static_cast<int64_t>(INT32_MAX)
        : static_cast<int64_t>(PTRDIFF_MAX / sizeof(PathNode));

// Frees nothing, so it is meant for a path that owns no block; pathReset is the call for one that
// does.
void pathInit(PathData& path) {
  rectSetEmpty(path.bbox);
  path.count = 0;
  path.capacity = 0;
  path.nodes = nullptr;
}

void pathReset(PathData& path) {
  // A path without a block is left as it is, box included.
  if (!path.nodes) return;
  memFree(path.nodes);
  pathInit(path);
}

int64_t pathGrownCapacity(int32_t capacity) {
  const int64_t cap = capacity < 0 ? 0 : capacity;
  // Steps of fixed size keep small paths tight; past 64K nodes the block
  // grows by half, so that a path of n nodes (a stroke outline of a map's
  // hundred thousand segments) is copied O(n) times in all, not O(n^2 / step).
  const int64_t step = cap < 16384 ? 256 : cap < 32768 ? 512 : cap < 65536 ? 1024 : cap / 2;
  // A result of 0 tells the caller that no further node fits. Otherwise the last step is cut to
  // the limit; capacity 0 gives 256, 20000 gives 20512 and 65536 gives 98304.
  if (cap >= PATH_MAX_NODES) return 0;
  const int64_t grown = cap + step;
  return grown <= PATH_MAX_NODES ? grown : PATH_MAX_NODES;
}

// Growth failure: the block goes, the path keeps only its box.
static void dropBlock(PathData& path) {
  memFree(path.nodes);
  path.nodes = nullptr;
  path.count = 0;
  path.capacity = 0;
}

// Adds one node, growing the block when it is full, and leaves the box to the caller. On failure
// the whole path is emptied, not just the new node, and false is returned. Growth may move the
// block, so pointers into nodes do not outlive this call.
bool pathAppendNode(PathData& path, int32_t type, Fixed26 x, Fixed26 y) {
  if (path.count < 0) path.count = 0;
  if (path.count >= path.capacity || !path.nodes) {
    const int64_t grown = pathGrownCapacity(path.nodes ? path.capacity : 0);
    // The result goes into a separate variable so that dropBlock still has the old pointer to free
    // when growth fails.
    void* block = grown > 0 ? memRealloc(path.nodes, static_cast<size_t>(grown) * sizeof(PathNode)) : nullptr;
    if (!block) {
      dropBlock(path);
      return false;
    }
    path.nodes = static_cast<PathNode*>(block);
    path.capacity = static_cast<int32_t>(grown);
  }
  PathNode& n = path.nodes[path.count++];
  n.type = type;
  n.x = x;
  n.y = y;
  return true;
}

void pathMoveTo(PathData& path, Fixed26 x, Fixed26 y) {
  rectInclude(path.bbox, x, y);
  pathAppendNode(path, PATH_MOVE, x, y);
}

void pathLineTo(PathData& path, Fixed26 x, Fixed26 y) {
  rectInclude(path.bbox, x, y);
  pathAppendNode(path, PATH_LINE, x, y);
}

void pathQuadTo(PathData& path, Fixed26 cx, Fixed26 cy, Fixed26 x, Fixed26 y) {
  rectInclude(path.bbox, cx, cy);
  rectInclude(path.bbox, x, y);
  // A failed append has emptied the path, and a further append would start a new block holding
  // only the curve's end as a stray line. Hence the early return, here and in the cubic versions.
  if (!pathAppendNode(path, PATH_QUAD, cx, cy)) return;
  pathAppendNode(path, PATH_LINE, x, y);
}

void pathCurveTo(PathData& path, Fixed26 x1, Fixed26 y1, Fixed26 x2, Fixed26 y2, Fixed26 x3, Fixed26 y3) {
  rectInclude(path.bbox, x1, y1);
  rectInclude(path.bbox, x2, y2);
  rectInclude(path.bbox, x3, y3);
  if (!pathAppendNode(path, PATH_CUBIC, x1, y1)) return;
  if (!pathAppendNode(path, PATH_CUBIC, x2, y2)) return;
  pathAppendNode(path, PATH_LINE, x3, y3);
}

void pathCurveToV(PathData& path, Fixed26 x2, Fixed26 y2, Fixed26 x3, Fixed26 y3) {
  // No current point: the operator has nothing to start from and is dropped
  // (nothing is read before the block, the box is not widened).
  if (path.count <= 0 || !path.nodes) return;
  // The current point serves as the first control point. It is copied out first because the
  // appends may move the block.
  const Fixed26 cx = path.nodes[path.count - 1].x;
  const Fixed26 cy = path.nodes[path.count - 1].y;
  rectInclude(path.bbox, x2, y2);
  rectInclude(path.bbox, x3, y3);
  if (!pathAppendNode(path, PATH_CUBIC, cx, cy)) return;
  if (!pathAppendNode(path, PATH_CUBIC, x2, y2)) return;
  pathAppendNode(path, PATH_LINE, x3, y3);
}

// Adds a close node only after at least three nodes, and not twice in a row. Its zero coordinates
// are filler, not a point.
void pathClose(PathData& path) {
  if (!path.nodes || path.count < 3 || path.nodes[path.count - 1].type == PATH_CLOSE) return;
  pathAppendNode(path, PATH_CLOSE, 0, 0);
}

void appendRectToPath(PathData& path, const FixedRect& rect) {
  // Five nodes in all: a move to (x0, y1), lines to (x0, y0), (x1, y0) and (x1, y1), and a close
  // that supplies the fourth side.
  pathMoveTo(path, rect.x0, rect.y1);
  pathLineTo(path, rect.x0, rect.y0);
  pathLineTo(path, rect.x1, rect.y0);
  pathLineTo(path, rect.x1, rect.y1);
  pathClose(path);
}

// The empty box widened by every node except close nodes.
static void rebuildBox(PathData& path) {
  rectSetEmpty(path.bbox);
  for (int32_t i = 0; i < path.count; ++i) {
    if (path.nodes[i].type != PATH_CLOSE) rectInclude(path.bbox, path.nodes[i].x, path.nodes[i].y);
  }
}

void copyPath(const PathData& src, PathData& dst) {
  if (&src == &dst) return;
  // A block that is too small is released here and allocated afresh below; one that is large
  // enough is reused.
  if (dst.nodes && dst.capacity < src.count) pathReset(dst);
  if (src.count <= 0 || !src.nodes) {
    if (dst.nodes) {
      dst.bbox = src.bbox;
      dst.count = 0;
    }
    return;
  }
  if (!dst.nodes) {
    // Whole blocks of 256 nodes, computed in 64 bits.
    const int64_t capacity = (static_cast<int64_t>(src.count) + 255) & ~static_cast<int64_t>(255);
    void* block = capacity <= PATH_MAX_NODES ? memAlloc(static_cast<size_t>(capacity) * sizeof(PathNode)) : nullptr;
    if (!block) {
      pathInit(dst);
      return;
    }
    dst.nodes = static_cast<PathNode*>(block);
    dst.capacity = static_cast<int32_t>(capacity);
  }
  dst.bbox = src.bbox;
  dst.count = src.count;
  std::memcpy(dst.nodes, src.nodes, static_cast<size_t>(src.count) * sizeof(PathNode));
  // Trailing moves draw nothing.
  bool dropped = false;
  while (dst.count > 0 && dst.nodes[dst.count - 1].type == PATH_MOVE) {
    --dst.count;
    dropped = true;
  }
  // The copied box still covers the dropped moves, so it is measured again from the nodes that
  // remain.
  if (dropped) rebuildBox(dst);
}

void scalePath(PathData& path, Fixed26 sx, Fixed26 sy) {
  if (sx == FIXED26_ONE && sy == FIXED26_ONE) return;
  FixedRect& b = path.bbox;
  const Fixed26 x0 = fixedMul(b.x0, sx), x1 = fixedMul(b.x1, sx);
  const Fixed26 y0 = fixedMul(b.y0, sy), y1 = fixedMul(b.y1, sy);
  // A negative factor mirrors the box, so its edges trade places: x from 2 to 5 scaled by -1
  // becomes -5 to -2, keeping x0 the smaller.
  b.x0 = sx > 0 ? x0 : x1;
  b.x1 = sx > 0 ? x1 : x0;
  b.y0 = sy > 0 ? y0 : y1;
  b.y1 = sy > 0 ? y1 : y0;
  for (int32_t i = 0; i < path.count; ++i) {
    PathNode& n = path.nodes[i];
    if (n.type == PATH_CLOSE) continue;
    n.x = fixedMul(n.x, sx);
    n.y = fixedMul(n.y, sy);
  }
}

void transformPath(PathData& path, const Matrix& m) {
  // Under rotation or skew, the transformed corners would not give a tight box, so it is rebuilt
  // from the moved nodes. The branches below use only a, d, e and f.
  if (!matrixIsAxisAligned(m)) {
    rectSetEmpty(path.bbox);
    for (int32_t i = 0; i < path.count; ++i) {
      PathNode& n = path.nodes[i];
      if (n.type == PATH_CLOSE) continue;
      transformPoint(m, n.x, n.y);
      rectInclude(path.bbox, n.x, n.y);
    }
    return;
  }
  if (m.a == FIXED26_ONE && m.d == FIXED26_ONE) {
    // A translation: the box is shifted, not rebuilt.
    if (m.e == 0 && m.f == 0) return;
    FixedRect& b = path.bbox;
    b.x0 = fixedWrapAdd(b.x0, m.e);
    b.x1 = fixedWrapAdd(b.x1, m.e);
    b.y0 = fixedWrapAdd(b.y0, m.f);
    b.y1 = fixedWrapAdd(b.y1, m.f);
    for (int32_t i = 0; i < path.count; ++i) {
      PathNode& n = path.nodes[i];
      if (n.type == PATH_CLOSE) continue;
      n.x = fixedWrapAdd(n.x, m.e);
      n.y = fixedWrapAdd(n.y, m.f);
    }
    return;
  }
  if (m.e == 0 && m.f == 0) {
    scalePath(path, m.a, m.d);
    return;
  }
  FixedRect& b = path.bbox;
  Fixed26 x0 = fixedMul(b.x0, m.a), x1 = fixedMul(b.x1, m.a);
  Fixed26 y0 = fixedMul(b.y0, m.d), y1 = fixedMul(b.y1, m.d);
  // Scale first, then shift, with the edges swapped for a negative factor: x from 1 to 4 with a =
  // -2 and e = 10 gives products -2 and -8, and so a box from 2 to 8.
  b.x0 = fixedWrapAdd(m.a <= 0 ? x1 : x0, m.e);
  b.x1 = fixedWrapAdd(m.a <= 0 ? x0 : x1, m.e);
  b.y0 = fixedWrapAdd(m.d <= 0 ? y1 : y0, m.f);
  b.y1 = fixedWrapAdd(m.d <= 0 ? y0 : y1, m.f);
  for (int32_t i = 0; i < path.count; ++i) {
    PathNode& n = path.nodes[i];
    if (n.type == PATH_CLOSE) continue;
    n.x = fixedWrapAdd(fixedMul(n.x, m.a), m.e);
    n.y = fixedWrapAdd(fixedMul(n.y, m.d), m.f);
  }
}

// Rounds the corner at the second-last point. For a move to (0,0) and lines to (4,0) and (4,4),
// the tail becomes a line to (2,0), a curve with control (4,0) ending at (4,2), and a line to
// (4,4). When another line is then added and this is called again, the node at (4,2) is a, already
// the midpoint, so no leading line is needed.
void smoothPathTail(PathData& path) {
  if (!path.nodes || path.count < 3) return;
  // Copies, not references: the appends below overwrite these slots and may move the block.
  const PathNode a = path.nodes[path.count - 3];
  const PathNode b = path.nodes[path.count - 2];
  const PathNode c = path.nodes[path.count - 1];
  if (b.type != PATH_LINE || c.type != PATH_LINE) return;
  // A curve's end is also a PATH_LINE node, so the type of a shows whether b is really a line or
  // the end of a curve.
  if (a.type != PATH_MOVE && a.type != PATH_LINE) return;
  path.count -= 2;
  auto half = [](Fixed26 p, Fixed26 q) { return fixedShiftRight(fixedWrapAdd(p, q), 1); };
  if (a.type == PATH_MOVE) pathLineTo(path, half(a.x, b.x), half(a.y, b.y));
  pathQuadTo(path, b.x, b.y, half(b.x, c.x), half(b.y, c.y));
  pathLineTo(path, c.x, c.y);
}

void flattenPathCopy(const PathData& src, PathData& dst, int32_t depth) {
  // dst is emptied before anything is checked, so it must be a different path from src. Its block
  // is kept for reuse.
  dst.count = 0;
  rectSetEmpty(dst.bbox);
  if (&src == &dst || src.count < 1 || !src.nodes) return;
  FixedPoint current = {0, 0};
  int32_t i = 0;
  while (i < src.count) {
    const PathNode& n = src.nodes[i];
    if (n.type == PATH_MOVE || n.type == PATH_LINE) {
      rectInclude(dst.bbox, n.x, n.y);
      pathAppendNode(dst, n.type, n.x, n.y);
      // Curve nodes do not hold their starting point, so it is carried along here for the
      // flattening calls.
      current = {n.x, n.y};
      i += 1;
    } else if (n.type == PATH_QUAD) {
      if (src.count - i < 2) break;  // curve cut short: nothing left to draw
      const FixedPoint control = {n.x, n.y};
      const FixedPoint end = {src.nodes[i + 1].x, src.nodes[i + 1].y};
      flattenQuad(current, control, end, dst, depth);
      current = end;
      i += 2;
    } else if (n.type == PATH_CUBIC) {
      if (src.count - i < 3) break;
      const FixedPoint c1 = {n.x, n.y};
      const FixedPoint c2 = {src.nodes[i + 1].x, src.nodes[i + 1].y};
      const FixedPoint end = {src.nodes[i + 2].x, src.nodes[i + 2].y};
      flattenCubic(current, c1, c2, end, dst, depth);
      current = end;
      i += 3;
    } else {
      pathClose(dst);
      i += 1;
    }
  }
}

size_t pathOperatorTextSize(int32_t count) {
  // Widened to 64 bits before multiplying. Three nodes give 400 bytes; a negative count is treated
  // as zero and gives 100.
  const int64_t n = count < 0 ? 0 : count;
  return static_cast<size_t>(n * 100 + 100);
}

namespace {

// Appends text to a block of known size; refuses to write past its end.
struct TextOut {
  char* text;
  size_t size;
  size_t length;

  bool put(const char* s, size_t n) {
    // length stays below size, so the subtraction cannot wrap. With size 200 and length 190, 9
    // bytes fit and 10 are refused.
    if (n >= size - length) return false;  // keep room for the NUL
    std::memcpy(text + length, s, n);
    length += n;
    return true;
  }

  // Numbers converted to float and printed with formatReal, one space apart,
  // then the operator and CR LF.
  bool operands(const PathNode* nodes, int count, const char* op) {
    char number[64];
    for (int k = 0; k < count; ++k) {
      for (int axis = 0; axis < 2; ++axis) {
        const int n = formatReal(number, fixedToFloat(axis == 0 ? nodes[k].x : nodes[k].y));
        if (!put(number, static_cast<size_t>(n)) || !put(" ", 1)) return false;
      }
    }
    return put(op, std::strlen(op));
  }
};

}  // namespace

// Returns a NUL-terminated block from memAlloc that the caller must free, or null for an empty
// path or when memory runs out. A curve cut short or a lack of room ends the text after the last
// complete operator, with no other sign to the caller.
char* pathToOperators(const PathData& path) {
  if (path.count <= 0 || !path.nodes) return nullptr;
  const size_t size = pathOperatorTextSize(path.count);
  char* text = static_cast<char*>(memAlloc(size));
  if (!text) return nullptr;
  TextOut out = {text, size, 0};
  int32_t i = 0;
  bool ok = true;
  while (ok && i < path.count) {
    const PathNode* n = path.nodes + i;
    const size_t start = out.length;
    switch (n->type) {
      case PATH_MOVE:
        ok = out.operands(n, 1, "m\r\n");
        i += 1;
        break;
      case PATH_LINE:
        ok = out.operands(n, 1, "l\r\n");
        i += 1;
        break;
      case PATH_QUAD:
        // Written as v: the current point is the first control point.
        if (path.count - i < 2) {
          ok = false;  // curve cut short
          break;
        }
        ok = out.operands(n, 2, "v\r\n");
        i += 2;
        break;
      case PATH_CUBIC:
        if (path.count - i < 3) {
          ok = false;
          break;
        }
        ok = out.operands(n, 3, "c\r\n");
        i += 3;
        break;
      default:
        ok = out.put("h\r\n", 3);
        i += 1;
        break;
    }
    if (!ok) out.length = start;  // never leave half an operator
  }
  text[out.length] = '\0';
  return text;
}

}  // namespace vex
