#include "render/stroke/dash.h"

#include <cmath>

#include "render/stroke/flatten_path.h"
#include "render/stroke/stroker.h"

namespace vex {

namespace {

FixedPoint pointOf(const PathNode* n) { return {n->x, n->y}; }

// The point at offset t on the segment a -> b of length len (> 0).
FixedPoint pointAt(const FixedPoint& a, const FixedPoint& b, Fixed26 t, Fixed26 len) {
  const Fixed26 wa = fixedDiv(fixedWrapSub(len, t), len);
  const Fixed26 wb = fixedDiv(t, len);
  return {fixedWrapAdd(fixedMul(a.x, wa), fixedMul(b.x, wb)), fixedWrapAdd(fixedMul(a.y, wa), fixedMul(b.y, wb))};
}

// Position in the pattern: element index, what remains of it, dash or gap.
struct PatternPos {
  int32_t index;
  Fixed26 remaining;
  bool inDash;
};

// Reduces the phase and gives the start position. Every element must be at
// least 0 and the period above 0. Whole periods (twice the sum for an odd
// count, which swaps dashes and gaps on each pass) are taken off first, so the
// work is bounded by the element count whatever the phase.
PatternPos startPosition(const Fixed26* dash, int32_t count, Fixed26& phase) {
  int64_t period = 0;
  bool overflow = false;
  for (int32_t i = 0; i < count && !overflow; i++) overflow = __builtin_add_overflow(period, dash[i], &period);
  if (!overflow && (count & 1)) overflow = __builtin_add_overflow(period, period, &period);
  if (!overflow && period > 0) {
    phase %= period;
    if (phase < 0) phase += period;
  }
  // Without a representable period the elements are so long that one pass
  // over the array covers any phase.
  int32_t i = 0;
  int64_t k = 0;
  if (!(phase < dash[0])) {
    while (!(phase < dash[i])) {
      phase -= dash[i];
      i = i + 1 < count ? i + 1 : 0;
      k++;
    }
  }
  while (phase < 0) {
    i = i > 0 ? i - 1 : count - 1;
    phase += dash[i];
    k--;
  }
  return {i, dash[i] - phase, (k & 1) == 0};
}

void advance(PatternPos& pos, const Fixed26* dash, int32_t count) {
  pos.index = pos.index + 1 < count ? pos.index + 1 : 0;
  pos.remaining = dash[pos.index];
  pos.inDash = !pos.inDash;
}

// One run of a subpath: nodes [first, last] and whether it is closed; returns
// the index where the next run starts.
struct Run {
  int32_t first;
  int32_t last;
  bool closed;
};

int32_t nextRun(const PathData& path, int32_t start, Run& run) {
  const int32_t n = path.count;
  int32_t j = start + 1;
  while (j < n && path.nodes[j].type != PATH_MOVE && path.nodes[j].type != PATH_CLOSE) j++;
  run.first = start;
  run.last = j - 1;
  run.closed = false;
  int32_t next = j;
  if (j < n && path.nodes[j].type == PATH_CLOSE) {
    run.closed = true;
    next = j + 1;
  } else {
    const PathNode& f = path.nodes[start];
    while (run.last > start && path.nodes[run.last].x == f.x && path.nodes[run.last].y == f.y) {
      run.last--;
      run.closed = true;
    }
  }
  return next;
}

// First node of the next run at or after i (close nodes never start one).
int32_t skipCloses(const PathData& path, int32_t i) {
  while (i < path.count && path.nodes[i].type == PATH_CLOSE) i++;
  return i;
}

bool full(const PathData& out) { return out.count >= kMaxDashNodes; }

// After a walk step: whether the walk stops because out is full. With a sink
// and a dash just completed, out goes to the sink (which empties it) and the
// walk goes on; with a sink inside a dash, it goes on to the dash's end.
bool stopWhenFull(PathData& out, const DashBatchSink* batches, bool dashEnded) {
  if (!full(out)) return false;
  if (batches == nullptr) return true;
  if (dashEnded) (*batches)(out);
  return false;
}

}  // namespace

Fixed26 dashSegmentLength(const FixedPoint& a, const FixedPoint& b) {
  const Fixed26 dx = fixedWrapSub(b.x, a.x), dy = fixedWrapSub(b.y, a.y);
  auto absv = [](Fixed26 v) { return v < 0 ? (v == FIXED26_MIN ? FIXED26_MAX : -v) : v; };
  if (dx == 0) return absv(dy);
  if (dy == 0) return absv(dx);
  return fixedFromFloat(hypotf(fixedToFloat(dx), fixedToFloat(dy)));
}

bool dashWalkBegin(DashCursor& c, PathData& out, bool inDash) {
  if (!(c.current < c.last)) return false;
  c.segmentLength = dashSegmentLength(pointOf(c.current), pointOf(c.current + 1));
  c.offset = 0;
  if (inDash) pathMoveTo(out, c.current->x, c.current->y);
  return true;
}

namespace {

// Walks one element along the run. A dash adds a line at every node it
// passes; a gap passes nodes silently. False when the run's last node was
// reached (remaining then holds what is left of the element); otherwise the
// element ends inside a segment and `end` is its end point.
bool walkElement(DashCursor& c, Fixed26& remaining, bool inDash, PathData& out, FixedPoint& end) {
  Fixed26 t = fixedWrapAdd(remaining, c.offset);
  while (!(t < c.segmentLength)) {
    remaining = t - c.segmentLength;
    c.offset = 0;
    if (inDash) {
      c.current++;
      pathLineTo(out, c.current->x, c.current->y);
      if (c.current == c.last) return false;
    } else {
      c.current++;
      if (c.current == c.last) return false;
    }
    c.segmentLength = dashSegmentLength(pointOf(c.current), pointOf(c.current + 1));
    t = remaining;
  }
  c.offset = t;
  remaining = 0;
  end = pointAt(pointOf(c.current), pointOf(c.current + 1), t, c.segmentLength);
  return true;
}

}  // namespace

bool dashWalkStep(DashCursor& c, Fixed26& remaining, bool inDash, PathData& out) {
  FixedPoint p;
  if (!walkElement(c, remaining, inDash, out, p)) return false;
  if (inDash)
    pathLineTo(out, p.x, p.y);
  else
    pathMoveTo(out, p.x, p.y);
  return true;
}

bool dashWalkClosing(DashCursor& c, const PathNode* first, Fixed26& remaining, bool inDash, PathData& out) {
  const Fixed26 t = fixedWrapAdd(remaining, c.offset);
  if (!(t < c.segmentLength)) {
    if (inDash) pathLineTo(out, first->x, first->y);
    return false;
  }
  c.offset = t;
  remaining = 0;
  const FixedPoint p = pointAt(pointOf(c.current), pointOf(first), t, c.segmentLength);
  if (inDash)
    pathLineTo(out, p.x, p.y);
  else
    pathMoveTo(out, p.x, p.y);
  return true;
}

bool dotWalkStep(DashCursor& c, Fixed26& remaining, bool inDash, Fixed26 width, PathData& outline) {
  if (inDash) {
    c.offset = fixedWrapAdd(c.offset, remaining);
    remaining = 0;
    return c.current < c.last;
  }
  FixedPoint p;
  if (!walkElement(c, remaining, false, outline, p)) return false;
  appendDot(outline, p.x, p.y, width);
  return true;
}

void dashPath(const PathData& path, const Fixed26* dash, int32_t count, Fixed26& phase, PathData& out,
              const DashBatchSink* batches) {
  out.count = 0;
  rectSetEmpty(out.bbox);
  if (!dash || count <= 0) {
    copyPath(path, out);
    return;
  }
  for (int32_t i = 0; i < count; i++)
    if (dash[i] <= 0) return;
  if (!path.nodes) return;
  const PatternPos start = startPosition(dash, count, phase);
  int32_t i = skipCloses(path, 0);
  while (i < path.count) {
    // Between runs every piece is whole.
    if (stopWhenFull(out, batches, true)) break;
    Run run;
    const int32_t next = nextRun(path, i, run);
    i = skipCloses(path, next);
    DashCursor c = {&path.nodes[run.first], &path.nodes[run.last], 0, 0};
    PatternPos pos = start;
    if (!dashWalkBegin(c, out, pos.inDash)) continue;
    bool stopped = false;
    while (dashWalkStep(c, pos.remaining, pos.inDash, out)) {
      if ((stopped = stopWhenFull(out, batches, pos.inDash))) break;
      advance(pos, dash, count);
    }
    if (!run.closed || stopped) continue;
    const Fixed26 closing = dashSegmentLength(pointOf(c.last), pointOf(&path.nodes[run.first]));
    if (closing <= 0) continue;
    c.current = c.last;
    c.segmentLength = closing;
    c.offset = 0;
    while (dashWalkClosing(c, &path.nodes[run.first], pos.remaining, pos.inDash, out)) {
      if (stopWhenFull(out, batches, pos.inDash)) break;
      advance(pos, dash, count);
    }
  }
}

void dashPathDots(const PathData& path, const Fixed26* dash, int32_t count, Fixed26 phase, Fixed26 width,
                  Fixed26 scale, PathData& outline, const DashBatchSink* batches) {
  (void)scale;
  if (!dash || count != 2 || !path.nodes) return;
  if (dash[0] < 0 || dash[1] <= 0) return;
  const PatternPos start = startPosition(dash, count, phase);
  const int32_t limit = outline.count > kMaxDashNodes ? outline.count : kMaxDashNodes;
  // Every dot is whole: with a sink the outline goes to it at any dot.
  auto atLimit = [&] {
    if (outline.count < limit) return false;
    if (batches == nullptr) return true;
    (*batches)(outline);
    return false;
  };
  int32_t i = skipCloses(path, 0);
  while (i < path.count && !atLimit()) {
    Run run;
    const int32_t next = nextRun(path, i, run);
    i = skipCloses(path, next);
    const PathNode* first = &path.nodes[run.first];
    if (phase < 65536) appendDot(outline, first->x, first->y, width);
    if (run.last <= run.first) continue;
    DashCursor c = {first, &path.nodes[run.last], 0, 0};
    PatternPos pos = start;
    PathData none;  // dashWalkBegin writes no move for a walk that starts in a gap
    pathInit(none);
    dashWalkBegin(c, none, false);
    while (dotWalkStep(c, pos.remaining, pos.inDash, width, outline) && !atLimit()) advance(pos, dash, count);
    if (!run.closed || outline.count >= limit) continue;
    const Fixed26 closing = dashSegmentLength(pointOf(c.last), pointOf(first));
    if (closing <= 0) continue;
    c.current = c.last;
    c.segmentLength = closing;
    c.offset = 0;
    for (;;) {
      if (pos.inDash) {
        c.offset = fixedWrapAdd(c.offset, pos.remaining);
      } else {
        const Fixed26 t = fixedWrapAdd(pos.remaining, c.offset);
        if (!(t < closing)) break;
        c.offset = t;
        const FixedPoint p = pointAt(pointOf(c.current), pointOf(first), t, closing);
        appendDot(outline, p.x, p.y, width);
        if (atLimit()) break;
      }
      pos.remaining = 0;
      advance(pos, dash, count);
    }
  }
}

void strokeDashed(const PathData& path, const Fixed26* dash, int32_t count, Fixed26 phase, Fixed26 width,
                  Fixed26 scale, int32_t cap, int32_t join, Fixed26 miterLimit, PathData& out,
                  const DashBatchSink* batches) {
  out.count = 0;
  rectSetEmpty(out.bbox);
  if (!path.nodes || path.count < 2) return;
  PathData flat, pieces, sub;
  pathInit(flat);
  pathInit(pieces);
  pathInit(sub);
  bool solid = !dash || count <= 0 || (count == 2 && dash[1] == 0);
  bool rejected = false;
  double period = 0;
  for (int32_t i = 0; dash && i < count; i++) {
    if (dash[i] < 0) rejected = true;
    period += static_cast<double>(dash[i]);
  }
  if (count & 1) period *= 2;
  const double pixels = period / 67108864.0 * (static_cast<double>(scale) / 67108864.0);
  if (!rejected && !solid && std::fabs(pixels) < 0.1) solid = true;
  if (rejected) {
    // Negative lengths have no meaning (and would walk backwards forever).
  } else if (solid) {
    flattenPath(path, flat, &scale);
    strokeToOutline(flat, width, scale, cap, join, miterLimit, out);
  } else {
    // The pieces of a subpath are stroked whenever they fill a batch, and
    // the outline handed on whenever it does.
    const DashBatchSink strokePieces = [&](PathData& batch) {
      strokeToOutline(batch, width, scale, cap, join, miterLimit, out);
      batch.count = 0;
      rectSetEmpty(batch.bbox);
      if (full(out)) (*batches)(out);
    };
    int32_t next = 0;
    while (next >= 0) {
      if (full(out)) {
        if (batches == nullptr) break;
        (*batches)(out);
      }
      next = extractSubpath(path, next, sub);
      if (!sub.nodes || sub.count <= 0) continue;
      if (sub.count == 1) {
        appendDot(out, sub.nodes[0].x, sub.nodes[0].y, width);
        continue;
      }
      flattenPath(sub, flat, &scale);
      if (count == 2 && dash[0] == 0) {
        dashPathDots(flat, dash, count, phase, width, scale, out, batches);
      } else {
        dashPath(flat, dash, count, phase, pieces, batches ? &strokePieces : nullptr);
        strokeToOutline(pieces, width, scale, cap, join, miterLimit, out);
      }
    }
  }
  pathReset(flat);
  pathReset(pieces);
  pathReset(sub);
}

}  // namespace vex
