// Vector paths: a flat block of typed Fixed26 nodes plus a bounding box that
// every appender keeps up to date, so callers can clip and size a path without
// walking its nodes. Used for current, clip and text-clip paths, glyph
// outlines, annotation shapes, handwriting and the Java Path and Ink handles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/geometry.h"

namespace vex {

// Node types.
enum : int32_t {
  PATH_MOVE = 0,   // starts a subpath at (x, y)
  PATH_LINE = 1,   // line to (x, y); also the end node of every curve
  PATH_QUAD = 2,   // quadratic control point; the next node (a line) is the end
  PATH_CUBIC = 3,  // cubic control point: two of them, then a line node as the end
  PATH_CLOSE = 4,  // closes the subpath; x and y are 0
};

struct PathNode {
  int32_t type;
  Fixed26 x;
  Fixed26 y;
};

// Invariants: 0 <= count <= capacity; a curve is always stored whole. The box
// covers every point appended since the last reset, control points included,
// close nodes excluded (a conservative box, not the tight box of the curves).
// The block belongs to the path (memAlloc/memRealloc), null when capacity is 0.
struct PathData {
  FixedRect bbox;
  int32_t count;
  int32_t capacity;
  PathNode* nodes;
};

// Empty box, no nodes, no block.
void pathInit(PathData& path);

// Frees the block and returns to the state of pathInit; a path without a block
// is left unchanged.
void pathReset(PathData& path);

// Capacity after one growth step from `capacity`: +256 nodes below 16384, +512
// below 32768, +1024 below 65536, then by half. Computed in 64 bits; never
// past the most nodes a path can count or address, and 0 from there.
int64_t pathGrownCapacity(int32_t capacity);

// Stores one node at index count, growing the block when it is full; does not
// touch the box. When growth fails the block is freed, count and capacity
// become 0 and the node is dropped (returns false); the next append starts a
// new block.
bool pathAppendNode(PathData& path, int32_t type, Fixed26 x, Fixed26 y);

// The appenders widen the box by their points, then store their nodes. A curve
// appender stores none of its remaining nodes once one was dropped, so a path
// never holds part of a curve.
void pathMoveTo(PathData& path, Fixed26 x, Fixed26 y);
void pathLineTo(PathData& path, Fixed26 x, Fixed26 y);
void pathQuadTo(PathData& path, Fixed26 cx, Fixed26 cy, Fixed26 x, Fixed26 y);
void pathCurveTo(PathData& path, Fixed26 x1, Fixed26 y1, Fixed26 x2, Fixed26 y2, Fixed26 x3, Fixed26 y3);

// Cubic whose first control point is the current point (the content operator
// v): the point of the last node. The box is widened by (x2, y2) and (x3, y3)
// only. A path without nodes has no current point: it is left unchanged.
void pathCurveToV(PathData& path, Fixed26 x2, Fixed26 y2, Fixed26 x3, Fixed26 y3);

// Appends a close node when the path has a block, holds at least three nodes
// and does not already end with a close; otherwise nothing happens.
void pathClose(PathData& path);

// Move to (x0, y1), lines to (x0, y0), (x1, y0), (x1, y1), then pathClose.
void appendRectToPath(PathData& path, const FixedRect& rect);

// dst becomes a copy of src without trailing move nodes, reusing dst's block
// when it is large enough. When a block cannot be allocated dst is left empty.
void copyPath(const PathData& src, PathData& dst);

// Maps every node (close nodes excepted) through m and updates the box.
void transformPath(PathData& path, const Matrix& m);

// Scales every node and the box about the origin (node coordinates are the
// first operands of the products).
void scalePath(PathData& path, Fixed26 sx, Fixed26 sy);

// Run after each point of a freehand stroke: turns the last two line segments
// into a line to a midpoint plus a quadratic through the middle point.
void smoothPathTail(PathData& path);

// dst becomes src with every curve replaced by 2^depth lines (one line when
// depth <= 0); dst's block is reused. A curve before any move starts at (0, 0).
void flattenPathCopy(const PathData& src, PathData& dst, int32_t depth);

// Size of the text block pathToOperators allocates for `count` nodes
// (count * 100 + 100 bytes, computed in 64 bits).
size_t pathOperatorTextSize(int32_t count);

// New NUL-terminated content-stream text of the path ("x y m\r\n", "x y l\r\n",
// "x1 y1 x2 y2 v\r\n" for a quadratic, "x1 y1 x2 y2 x3 y3 c\r\n", "h\r\n"), a
// memAlloc block the caller frees with memFree. Null for an empty path or when
// the block cannot be allocated.
char* pathToOperators(const PathData& path);

}  // namespace vex
