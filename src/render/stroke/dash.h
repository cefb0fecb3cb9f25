// Dashing: cuts a flattened path into the dashes of a dash pattern (open
// pieces that the stroker then strokes), places round dots for patterns of
// zero-length dashes, and the dashed-stroke driver both drawing devices use.
#pragma once

#include <cstdint>
#include <functional>

#include "base/path.h"

namespace vex {

// Walk position along one run of path nodes.
struct DashCursor {
  const PathNode* current;
  const PathNode* last;
  Fixed26 segmentLength;  // of the segment from current (or of the closing segment)
  Fixed26 offset;         // how far along that segment the walk stands
};

// Largest number of nodes a dashing call holds at once. A pattern far finer
// than the path is long (allowed by the format) makes pieces without bound:
// given a batch sink, the calls hand over what they hold each time it passes
// this (at a point between two dashes) and go on; without one they stop
// there, leaving the rest of the path undashed and unpainted.
constexpr int32_t kMaxDashNodes = 1 << 18;

// Takes a batch of dash pieces or of outline and leaves it empty.
using DashBatchSink = std::function<void(PathData& batch)>;

// Dashes below this many device pixels per period are not cut: the stroke is
// painted solid (at that size the pattern cannot be seen, only paid for).
constexpr Fixed26 kMinDashPeriodPixels = 6710886;  // 0.1

// Segment length from a to b: |dy| or |dx| when the other is 0, else the float
// hypotenuse scaled to Fixed26 and truncated.
Fixed26 dashSegmentLength(const FixedPoint& a, const FixedPoint& b);

// out is emptied and receives the dash pieces of a flattened path (move and
// line nodes). No array or count <= 0: out becomes a copy of path. Any
// element of 0 or below: out stays empty. The phase is reduced in place.
void dashPath(const PathData& path, const Fixed26* dash, int32_t count, Fixed26& phase, PathData& out,
              const DashBatchSink* batches = nullptr);

// Dots (diameter width) of the pattern [0 g] along a flattened path, appended
// to the outline; nothing when an element is negative or g is 0.
void dashPathDots(const PathData& path, const Fixed26* dash, int32_t count, Fixed26 phase, Fixed26 width,
                  Fixed26 scale, PathData& outline, const DashBatchSink* batches = nullptr);

bool dashWalkBegin(DashCursor& cursor, PathData& out, bool inDash);
bool dashWalkStep(DashCursor& cursor, Fixed26& remaining, bool inDash, PathData& out);
bool dashWalkClosing(DashCursor& cursor, const PathNode* first, Fixed26& remaining, bool inDash, PathData& out);
bool dotWalkStep(DashCursor& cursor, Fixed26& remaining, bool inDash, Fixed26 width, PathData& outline);

// The dashed-stroke driver: out is emptied and receives the user-space
// outline of the path stroked with the pattern (width, scale, cap, join and
// miter limit as for strokeToOutline). [d 0] strokes solid, as does a pattern
// whose period is below kMinDashPeriodPixels on the device; a negative element
// rejects the pattern and nothing is painted. With batches, outline beyond
// kMaxDashNodes nodes goes to it in batches as it is made (what remains at
// the end is left in out), so every dash is drawn in bounded memory.
void strokeDashed(const PathData& path, const Fixed26* dash, int32_t count, Fixed26 phase, Fixed26 width,
                  Fixed26 scale, int32_t cap, int32_t join, Fixed26 miterLimit, PathData& out,
                  const DashBatchSink* batches = nullptr);

}  // namespace vex
