// Stroking: turns a flattened path and the stroke parameters into an outline
// whose area, filled with the nonzero rule, is the area the stroke covers.
// Built in user space; each subpath is offset on one side, then on the same
// side of its reversal, with caps at open ends and joins at the vertices.
#pragma once

#include <cstdint>

#include "base/path.h"

namespace vex {

enum : int32_t { CAP_BUTT = 0, CAP_ROUND = 1, CAP_SQUARE = 2 };
enum : int32_t { JOIN_MITER = 0, JOIN_ROUND = 1, JOIN_BEVEL = 2 };

// Most steps of one round join or cap. The natural count (about one step per
// device pixel of radius over a half turn) has no bound for huge widths or
// zoom factors; beyond this the arc is already within a small fraction of a
// pixel of the circle for any radius that fits a page.
constexpr int32_t kMaxRoundSteps = 1024;

// Appends the outline of every subpath of path (move, line and close nodes;
// curve controls count as vertices) to out. width is the full line width,
// scale the device units per user unit (only for round step counts); cap 1
// round, 2 square, else butt; join 1 round, 2 bevel, else miter. Nothing is
// appended for a path without nodes or with fewer than 2 nodes.
void strokeToOutline(const PathData& path, const Fixed26& width, const Fixed26& scale, int32_t cap, int32_t join,
                     const Fixed26& miterLimit, PathData& out);

// One side of one subpath (optionally ending with a close node): a move, then
// lines, and a close when the subpath is closed. h is the half width.
void strokeSide(const PathData& subpath, Fixed26 h, Fixed26 scale, int32_t cap, int32_t join, Fixed26 miterLimit,
                PathData& out);

// scratch becomes a copy of the subpath starting at node `start` (consecutive
// equal points merged); returns the index of the next subpath's first node,
// or -1 when there is none.
int32_t extractSubpath(const PathData& path, int32_t start, PathData& scratch);

// dst receives src's subpaths with their nodes in reverse order.
void reversePath(const PathData& src, PathData& dst);

// A closed circle of diameter width centred at (x, y), from four cubics.
void appendDot(PathData& out, Fixed26 x, Fixed26 y, Fixed26 width);

// A move to p, unless the path already stands at p (then nothing) or ends with
// a move (then that move's point becomes p). The box is widened by p.
void pathMoveToUnique(PathData& path, const FixedPoint& p);
// A line to p unless the path already stands at p.
void pathLineToUnique(PathData& path, const FixedPoint& p);

// Joins at vertex p from direction a1 to a2 (radians in [0, 2 pi)), appending
// line nodes around the vertex on the left side of travel.
void bevelJoin(PathData& out, const FixedPoint& p, Fixed26 h, float a1, float a2);
void miterJoin(PathData& out, const FixedPoint& p, Fixed26 h, Fixed26 miterLimit, float a1, float a2);
void roundJoin(PathData& out, const FixedPoint& p, Fixed26 h, Fixed26 scale, float a1, float a2);

// Caps at the start point p of a subpath whose first segment has direction a:
// a move, then lines, ending at the left offset of p.
void buttCap(PathData& out, const FixedPoint& p, Fixed26 h, float a);
void squareCap(PathData& out, const FixedPoint& p, Fixed26 h, float a);
void roundCap(PathData& out, const FixedPoint& p, Fixed26 h, Fixed26 scale, float a);

// Appends piece's nodes to out as they are, widening out's box by piece's
// box; out grows by exactly what it lacks (a failed growth empties it).
void appendOutline(PathData& out, const PathData& piece);

// Direction of the segment from a to b in [0, 2 pi) (single precision).
float segmentDirection(const FixedPoint& a, const FixedPoint& b);

}  // namespace vex
