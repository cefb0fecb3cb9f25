/*
 * Prepares paths for the devices to fill or clip with: stroke outlines in user space, pixel bounds
 * and the clip of a graphics state. A rectangle clip only narrows the state's box while no mask
 * exists; any other clip is scanned into an 8-bit mask and multiplied with the earlier one. That
 * scan can be put off: clipStateToPath then leaves the device path and its pixel rectangle in the
 * state, for applyDeferredClip or deferredClipPart to draw. The caller's scan converter is shared
 * by these scans, so each one clears and resets it first.
 */
#include "render/draw/device_paint.h"

#include <cmath>

#include <cstring>

#include "base/mem.h"
#include "raster/raster8.h"
#include "raster/scan_converter.h"
#include "render/draw/mask_state.h"
#include "render/device/gstate.h"
#include "render/stroke/dash.h"
#include "render/stroke/flatten_path.h"
#include "render/stroke/stroker.h"

namespace vex {

bool isAxisRectangle(const PathData& path) {
  if (!path.nodes || (path.count != 5 && path.count != 6)) return false;
  int32_t n = path.count;
  while (n > 0 && (path.nodes[n - 1].type == PATH_MOVE || path.nodes[n - 1].type == PATH_CLOSE)) n--;
  if (n < 2) return false;
  const FixedRect& b = path.bbox;
  int prev = 0;
  for (int32_t i = 0; i < n; i++) {
    const PathNode& p = path.nodes[i];
    if (i > 0 && p.type != PATH_LINE) return false;
    if ((p.x != b.x0 && p.x != b.x1) || (p.y != b.y0 && p.y != b.y1)) return false;
    if (i == 0) continue;
    // A step that keeps x is kind 1, any other is kind 2. Two of the same kind in a row, as when a
    // line doubles back along a side, reject the path.
    const int kind = p.x == path.nodes[i - 1].x ? 1 : 2;
    if (kind == prev) return false;
    prev = kind;
  }
  return true;
}

void closeOpenRectangle(PathData& path) {
  if (!path.nodes || path.count != 4) return;
  const PathNode& last = path.nodes[3];
  if (last.type == PATH_LINE && (last.x == path.nodes[0].x || last.y == path.nodes[0].y))
    pathAppendNode(path, PATH_CLOSE, 0, 0);
}

Fixed26 vectorLength(Fixed26 x, Fixed26 y) {
  // FIXED26_MIN has no positive counterpart, so it becomes FIXED26_MAX instead of overflowing.
  auto absv = [](Fixed26 v) { return v < 0 ? (v == FIXED26_MIN ? FIXED26_MAX : -v) : v; };
  if (x == 0) return absv(y);
  if (y == 0) return absv(x);
  return fixedFromFloat(hypotf(fixedToFloat(x), fixedToFloat(y)));
}

Fixed26 ctmScale(const Matrix& ctm) { return vectorLength(ctm.a, ctm.b); }

bool adjustStrokeWidth(const PathData& path, const Matrix& ctm, Fixed26& width, const FixedRect& clipBox) {
  const Fixed26 s1 = vectorLength(ctm.a, ctm.b), s2 = vectorLength(ctm.c, ctm.d);
  const Fixed26 s = s1 > s2 ? s1 : s2;
  // The limit is one step below half a pixel. At a scale of 2, a width of 0.1 covers 0.2 pixels
  // and is raised to 0.25 user units. The larger axis scale decides, and a scale of 0 must not
  // reach the division.
  if (fixedMul(width, s) <= 0x1FFFFFF) width = s == 0 ? FIXED26_MAX : fixedDiv(FIXED26_HALF, s);
  const Fixed26 half = fixedShiftRight(width, 1);
  FixedRect box = {fixedWrapSub(path.bbox.x0, half), fixedWrapSub(path.bbox.y0, half), fixedWrapAdd(path.bbox.x1, half),
                   fixedWrapAdd(path.bbox.y1, half)};
  transformRect(ctm, box);
  intersectRect(box, clipBox);
  return !rectIsEmpty(box);
}

void buildStrokeOutline(const PathData& path, const GState& state, Fixed26 width, PathData& scratch, PathData& out,
                        const DashBatchSink* batches) {
  out.count = 0;
  rectSetEmpty(out.bbox);
  const Fixed26 k = ctmScale(state.ctm);
  const StrokeStyle& st = state.stroke;
  if (st.dash != nullptr && st.dashCount > 0) {
    strokeDashed(path, st.dash, st.dashCount, st.dashPhase, width, k, st.cap, st.join, st.miterLimit, out, batches);
  } else {
    flattenPath(path, scratch, &k);
    strokeToOutline(scratch, width, k, st.cap, st.join, st.miterLimit, out);
  }
}

void fillStrokeOutline(const PathData& path, const GState& state, Fixed26 width, PathData& scratch, PathData& outline,
                       const std::function<void(PathData&)>& fill) {
  const DashBatchSink batches = [&](PathData& batch) {
    if (batch.count >= 2) fill(batch);
    // The callback may have mapped the batch in place, so nodes and box are both emptied before
    // more dashes are added.
    batch.count = 0;
    rectSetEmpty(batch.bbox);
  };
  buildStrokeOutline(path, state, width, scratch, outline, &batches);
  if (outline.count >= 2) fill(outline);
}

int32_t floorPixel(Fixed26 v) {
  const int64_t p = fixedShiftRight(v, 26);
  return p < INT32_MIN ? INT32_MIN : p > INT32_MAX ? INT32_MAX : static_cast<int32_t>(p);
}

int32_t ceilPixel(Fixed26 v) {
  // Adding just under a pixel before the shift rounds up: 2.25 gives 3 and 2.0 stays 2. Near the
  // top of the range this sum wraps, so the next line returns INT32_MAX without using it.
  const int64_t p = fixedShiftRight(fixedWrapAdd(v, FIXED26_ONE - 1), 26);
  if (v > FIXED26_MAX - FIXED26_ONE) return INT32_MAX;
  return p < INT32_MIN ? INT32_MIN : p > INT32_MAX ? INT32_MAX : static_cast<int32_t>(p);
}

void intersectRect(FixedRect& a, const FixedRect& b) {
  if (b.x0 > a.x0) a.x0 = b.x0;
  if (b.y0 > a.y0) a.y0 = b.y0;
  if (b.x1 < a.x1) a.x1 = b.x1;
  if (b.y1 < a.y1) a.y1 = b.y1;
}

void appendToTextClip(PathData& textClip, const PathData& devicePath) { appendOutline(textClip, devicePath); }

void scanPathToMask(ScanConverter& sc, const PathData& path, bool nonzero, int32_t x0, int32_t y0, Raster8& mask) {
  sc.clear();
  // The origin is passed in 1/128 pixel, so pixel 3 becomes 384.
  sc.reset(x0 * 128, y0 * 128, mask.height);
  sc.setColumnLimit(mask.width);
  sc.addPath(path, 0);
  if (nonzero)
    sc.renderMaskNonZero(mask);
  else
    sc.renderMaskEvenOdd(mask);
}

void applyDeferredClip(GState& s, ScanConverter& sc) {
  if (s.deferredClip == nullptr) return;
  const int32_t* rect = s.deferredRect;
  Raster8* k = new Raster8();
  if (!k->init(rect[2] - rect[0], rect[3] - rect[1])) {
    delete k;  // the earlier mask stays; the box is already narrowed
    s.releaseDeferredClip();
    return;
  }
  // The paint in progress may have set exactEdges; the clip is drawn with it off, and the value is
  // put back for the path still to be filled.
  const auto exact = sc.exactEdges;
  sc.exactEdges = 0;
  scanPathToMask(sc, *s.deferredClip, s.deferredNonzero != 0, rect[0], rect[1], *k);
  sc.exactEdges = exact;
  if (s.clipMask != nullptr) {
    // The offsets place the earlier mask inside the new one: an earlier mask at column 10 and a
    // new one at 14 give -4. It must be multiplied in before it is released.
    k->multiplyMask(s.clipMask, s.clipMaskX - rect[0], s.clipMaskY - rect[1]);
    releaseClipMask(s);
    s.clipBox = s.deferredWholeBox;
  }
  s.clipMask = k;
  s.clipMaskBorrowed = 0;
  s.clipMaskX = rect[0];
  s.clipMaskY = rect[1];
  s.releaseDeferredClip();
}

bool deferredClipPart(GState& s, ScanConverter& sc, const int32_t part[4], Raster8& out) {
  if (s.deferredClip == nullptr || !out.init(part[2] - part[0], part[3] - part[1])) return false;
  // Scanned over the whole rectangle of the clip's mask, as applying it would
  // (edges are stepped from where that rectangle cuts them), keeping only
  // the part's rows, and drawn as the clip itself would be, whatever the
  // path being painted set.
  const int32_t* rect = s.deferredRect;
  const auto exact = sc.exactEdges;
  sc.exactEdges = 0;
  sc.clear();
  sc.reset(rect[0] * 128, rect[1] * 128, rect[3] - rect[1]);
  sc.setColumnLimit(rect[2] - rect[0]);
  // Rows and columns count from the clip's rectangle: with that at (10, 20) and the part at (12,
  // 25), the window starts at row 5 and the drawing at column 2.
  sc.setRowWindow(part[1] - rect[1], part[3] - rect[1]);
  sc.addPath(*s.deferredClip, 0);
  sc.renderMaskWindow(out, part[1] - rect[1], part[0] - rect[0], s.deferredNonzero == 0);
  sc.exactEdges = exact;
  // The state keeps its earlier mask and the deferred clip, so further parts can be drawn from it.
  if (s.clipMask != nullptr) out.multiplyMask(s.clipMask, s.clipMaskX - part[0], s.clipMaskY - part[1]);
  return true;
}

void clipStateToPath(GState& s, const PathData& path, PathData& devicePath, bool nonzero, ScanConverter& sc,
                     const FixedRect& wholeBox, bool deferMask) {
  // The state has room for one deferred clip, so a pending one becomes a mask before this path is
  // measured against the current clip.
  applyDeferredClip(s, sc);
  FixedRect box = path.bbox;
  transformRect(s.ctm, box);
  intersectRect(box, s.clipBox);
  if (path.count < 3 || !(path.bbox.x0 < path.bbox.x1) || !(path.bbox.y0 < path.bbox.y1) || rectIsEmpty(box)) {
    // With x1 = x0 and y1 = y0, later intersections with the box stay empty. The mask goes too,
    // because a fill that finds one limits itself by the mask and not by the box.
    s.clipBox.x1 = s.clipBox.x0;
    s.clipBox.y1 = s.clipBox.y0;
    releaseClipMask(s);
    return;
  }
  copyPath(path, devicePath);
  transformPath(devicePath, s.ctm);
  closeOpenRectangle(devicePath);
  const bool rectangle = isAxisRectangle(devicePath);
  // Once masks have been joined the box is back at wholeBox, so the mask's own rectangle tells
  // where the clip ends.
  const FixedRect r = s.clipMask != nullptr ? maskRect(s.clipMask, s.clipMaskX, s.clipMaskY) : s.clipBox;
  const FixedRect& d = devicePath.bbox;
  // A rectangle that covers the current clip within a pixel changes nothing.
  if (rectangle && d.x0 <= fixedWrapAdd(r.x0, FIXED26_ONE) && d.y0 <= fixedWrapAdd(r.y0, FIXED26_ONE) &&
      d.x1 >= fixedWrapSub(r.x1, FIXED26_ONE) && d.y1 >= fixedWrapSub(r.y1, FIXED26_ONE))
    return;
  FixedRect n = d;
  intersectRect(n, r);
  const int32_t x0 = floorPixel(n.x0), y0 = floorPixel(n.y0), x1 = ceilPixel(n.x1), y1 = ceilPixel(n.y1);
  if (x1 <= x0 || y1 <= y0) {
    releaseClipMask(s);
    s.clipBox = {0, 0, 0, 0};
    return;
  }
  if (rectangle && s.clipMask == nullptr) {
    s.clipBox = n;
    return;
  }
  // A rectangle keeps its fractional edges; another shape gets the whole pixels its mask will
  // cover, so 1.25 to 4.5 becomes 1 to 5.
  s.clipBox = rectangle ? n : FixedRect{fixedFromInt(x0), fixedFromInt(y0), fixedFromInt(x1), fixedFromInt(y1)};
  if (deferMask && !rectangle) {
    // devicePath is the caller's scratch and will be overwritten by the next path, so the state
    // gets its own copy.
    PathData* kept = new PathData();
    pathInit(*kept);
    copyPath(devicePath, *kept);
    s.deferredClip = kept;
    s.deferredClipBorrowed = 0;
    s.deferredNonzero = nonzero ? 1 : 0;
    s.deferredRect[0] = x0;
    s.deferredRect[1] = y0;
    s.deferredRect[2] = x1;
    s.deferredRect[3] = y1;
    s.deferredWholeBox = wholeBox;
    // What the box would be with the mask made now.
    if (s.clipMask != nullptr) s.clipBox = wholeBox;
    return;
  }
  Raster8* k = new Raster8();
  if (!k->init(x1 - x0, y1 - y0)) {
    delete k;  // the earlier mask stays; the box is already narrowed
    return;
  }
  const int32_t origin[2] = {x0, y0};
  // A rectangle needs no scan: a fully covered mask is cut down to it.
  if (rectangle) {
    for (int32_t y = 0; y < k->height; y++) memset(k->rowAt(y), 255, static_cast<size_t>(k->width));
    k->intersectRect(n, origin);
  } else {
    scanPathToMask(sc, devicePath, nonzero, x0, y0, *k);
  }
  if (s.clipMask != nullptr) {
    k->multiplyMask(s.clipMask, s.clipMaskX - x0, s.clipMaskY - y0);
    releaseClipMask(s);
    s.clipBox = wholeBox;
  }
  s.clipMask = k;
  s.clipMaskBorrowed = 0;
  s.clipMaskX = x0;
  s.clipMaskY = y0;
}

}  // namespace vex
