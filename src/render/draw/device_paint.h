// What the RGBA and gray devices share of path painting: the axis-rectangle
// test, the CTM's scale factors, thin-line widening and the user-space stroke
// outline (flattened and stroked, or dashed).
#pragma once

#include <cstdint>

#include "base/path.h"
#include "render/stroke/dash.h"

namespace vex {

struct GState;
class Raster8;

// True when a device-space path of 5 or 6 nodes is an axis-aligned rectangle
// on its own box (trailing moves and closes set aside).
bool isAxisRectangle(const PathData& path);

// A 4-node clip path whose last line ends level with the start gets a close.
void closeOpenRectangle(PathData& path);

// Length of (x, y): |y| when x is 0, |x| when y is 0, else the float
// hypotenuse scaled back to Fixed26.
Fixed26 vectorLength(Fixed26 x, Fixed26 y);

// Device units per user unit along the CTM's first column.
Fixed26 ctmScale(const Matrix& ctm);

// Widens `width` to half a device pixel when the stroke would be thinner;
// false when the path's box grown by half the width misses the clip box.
bool adjustStrokeWidth(const PathData& path, const Matrix& ctm, Fixed26& width, const FixedRect& clipBox);

// The user-space outline of stroking path with the state's stroke style at
// width into out (emptied first); scratch is reused. A dashed outline too
// large to hold at once goes to batches as it is made, when given (the rest
// stays in out).
void buildStrokeOutline(const PathData& path, const GState& state, Fixed26 width, PathData& scratch, PathData& out,
                        const DashBatchSink* batches = nullptr);

// Builds the stroke outline as buildStrokeOutline does and hands it to fill
// (which may change it): a dashed outline of more nodes than fit at once a
// batch at a time as it is made, the rest at the end. Outlines of fewer than
// two nodes are not handed on.
void fillStrokeOutline(const PathData& path, const GState& state, Fixed26 width, PathData& scratch, PathData& outline,
                       const std::function<void(PathData&)>& fill);

class ScanConverter;

// Narrows the state's clip to a path: an exact box for axis rectangles, else
// (or when a clip mask exists) an 8-bit coverage mask multiplied with the
// earlier one. devicePath is the path mapped through the CTM and is changed
// (a 4-node rectangle gets its close); wholeBox is the target's box. Paths of
// fewer than 3 nodes, without area or outside the clip empty the clip.
// With deferMask a path's mask is left to be drawn later (the state's
// deferredClip): whole by applyDeferredClip, or a part by deferredClipPart.
// A deferred clip of the state is applied first.
void clipStateToPath(GState& state, const PathData& path, PathData& devicePath, bool nonzero, ScanConverter& sc,
                     const FixedRect& wholeBox, bool deferMask = false);

// Draws the state's deferred clip into its clip mask (joined with the
// earlier mask), as clipStateToPath would have; nothing without one.
void applyDeferredClip(GState& state, ScanConverter& sc);

// The clip mask the deferred clip would give, over the pixel rectangle part
// only (which lies inside state.deferredRect) into out; false without a
// deferred clip or memory.
bool deferredClipPart(GState& state, ScanConverter& sc, const int32_t part[4], Raster8& out);

// Coverage of a device path over a mask placed at pixel (x0, y0).
void scanPathToMask(ScanConverter& sc, const PathData& path, bool nonzero, int32_t x0, int32_t y0, Raster8& mask);

// Floor and ceiling of a Fixed26 in whole pixels, clamped to 32 bits.
int32_t floorPixel(Fixed26 v);
int32_t ceilPixel(Fixed26 v);

// a := a intersected with b (may become empty: x1 <= x0 or y1 <= y0).
void intersectRect(FixedRect& a, const FixedRect& b);
inline bool rectIsEmpty(const FixedRect& r) { return !(r.x0 < r.x1) || !(r.y0 < r.y1); }

// Appends the device-space copy of path (mapped through ctm) to the text-clip
// path; a failed growth empties it.
void appendToTextClip(PathData& textClip, const PathData& devicePath);

}  // namespace vex
