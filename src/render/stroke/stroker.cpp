#include "render/stroke/stroker.h"

#include <cmath>

#include "base/mem.h"

namespace vex {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kThreeHalfPi = 4.712389f;

bool samePoint(const FixedPoint& a, const FixedPoint& b) { return a.x == b.x && a.y == b.y; }

// p offset by length h at angle b: the float cosine and sine scaled to Fixed26
// (truncated), each times h, added with wrapping.
FixedPoint offsetPoint(const FixedPoint& p, Fixed26 h, float b) {
  const Fixed26 c = fixedFromFloat(cosf(b));
  const Fixed26 s = fixedFromFloat(sinf(b));
  return {fixedWrapAdd(p.x, fixedMul(c, h)), fixedWrapAdd(p.y, fixedMul(s, h))};
}

void moveTo(PathData& out, const FixedPoint& p) { pathMoveTo(out, p.x, p.y); }
void lineTo(PathData& out, const FixedPoint& p) { pathLineTo(out, p.x, p.y); }

void closeOutline(PathData& out) {
  if (out.nodes && out.count >= 3 && out.nodes[out.count - 1].type != PATH_CLOSE) pathAppendNode(out, PATH_CLOSE, 0, 0);
}

// Step count of a round join or cap from a float estimate, at least 3 and at
// most kMaxRoundSteps (the estimate may be huge or not a number).
int32_t boundedSteps(float estimate) {
  estimate = std::fabs(estimate);
  if (!(estimate < static_cast<float>(kMaxRoundSteps))) return kMaxRoundSteps;
  const int32_t n = static_cast<int32_t>(estimate);
  return n <= 3 ? 3 : n;
}

struct StrokeParams {
  Fixed26 h;
  Fixed26 scale;
  int32_t cap;
  int32_t join;
  Fixed26 miterLimit;
};

void applyJoin(PathData& out, const FixedPoint& p, const StrokeParams& sp, float aIn, float aOut) {
  if (sp.join == JOIN_BEVEL)
    bevelJoin(out, p, sp.h, aIn, aOut);
  else if (sp.join == JOIN_ROUND)
    roundJoin(out, p, sp.h, sp.scale, aIn, aOut);
  else
    miterJoin(out, p, sp.h, sp.miterLimit, aIn, aOut);
}

// The corner point on the inner side of a vertex: the crossing of the two
// offset lines (or, when the path nearly doubles back, the bisector point).
// False when the crossing lies beyond both neighbours (a segment shorter than
// the half width): no single point then bounds both segments' offsets.
bool innerCorner(const FixedPoint& p, const FixedPoint& before, const FixedPoint& after, Fixed26 h, float aIn,
                 float aOut, float t, FixedPoint& corner) {
  const float half = t / 2.0f;
  float halfWrapped = half;
  if (static_cast<double>(half) < 0.0) halfWrapped = half + kTwoPi;
  float b = (aIn + aOut + kPi) / 2.0f;
  if (aOut < aIn) b = b + kPi;
  const double hw = halfWrapped;
  if ((hw > 1.5307963705062866 && hw < 1.6107963705062867) || (hw > 4.67238899230957 && hw < 4.75238899230957)) {
    corner = offsetPoint(p, h, b);
    return true;
  }
  const Fixed26 cq = fixedFromFloat(cosf(half));
  Fixed26 d = cq == 0 ? FIXED26_MAX : fixedDiv(h, cq);
  if (d < 0) d = d == FIXED26_MIN ? FIXED26_MAX : -d;
  const Fixed26 dx = fixedMul(fixedFromFloat(cosf(b)), d);
  const Fixed26 dy = fixedMul(fixedFromFloat(sinf(b)), d);
  const FixedPoint v = {fixedWrapAdd(p.x, dx), fixedWrapAdd(p.y, dy)};
  const bool reject = (dx < 0 && v.x < before.x && v.x < after.x) || (dx > 0 && v.x > before.x && v.x > after.x) ||
                      (dy < 0 && v.y < before.y && v.y < after.y) || (dy > 0 && v.y > before.y && v.y > after.y);
  corner = v;
  if (reject) return false;
  // The crossing must also lie alongside both segments: its distance from the
  // vertex along each segment may not exceed that segment's length, or the
  // outline would cut back across the short segment's end (a notch where a
  // dash ends just past a corner).
  auto along = [&](const FixedPoint& a, const FixedPoint& q, double& len) {
    const double ux = static_cast<double>(fixedWrapSub(q.x, a.x)), uy = static_cast<double>(fixedWrapSub(q.y, a.y));
    len = std::hypot(ux, uy);
    if (len == 0) return 0.0;
    return std::fabs((static_cast<double>(dx) * ux + static_cast<double>(dy) * uy) / len);
  };
  double lenIn, lenOut;
  const double projIn = along(p, before, lenIn), projOut = along(p, after, lenOut);
  return projIn <= lenIn && projOut <= lenOut;
}

// The vertex rule. On the outer side the join is called (after a move to the
// incoming offset when `startMove`); on the inner side one corner point is
// added, as a move when `startMove`, else as a line.
void vertex(PathData& out, const FixedPoint& p, const FixedPoint& before, const FixedPoint& after,
            const StrokeParams& sp, float aIn, float aOut, bool startMove) {
  const float t = aIn - aOut;
  if (t <= -kPi || (t >= 0.0f && t <= kPi)) {
    if (startMove) moveTo(out, offsetPoint(p, sp.h, aIn + kHalfPi));
    applyJoin(out, p, sp, aIn, aOut);
    return;
  }
  FixedPoint c;
  if (innerCorner(p, before, after, sp.h, aIn, aOut, t, c)) {
    if (startMove)
      moveTo(out, c);
    else
      lineTo(out, c);
    return;
  }
  // The outline pivots through the vertex instead: the end of the incoming
  // offset, the vertex, the start of the outgoing offset. A single point
  // pulled in toward the vertex (by at most the half width) would leave a
  // notch uncovered beside a short segment; with the nonzero rule the pivot
  // covers exactly both segments' areas.
  const FixedPoint in = offsetPoint(p, sp.h, aIn + kHalfPi);
  if (startMove)
    moveTo(out, in);
  else
    lineTo(out, in);
  lineTo(out, p);
  lineTo(out, offsetPoint(p, sp.h, aOut + kHalfPi));
}

// Whole-path rectangle test of the stroker: 5 or 6 nodes forming an
// axis-aligned rectangle on the path's box, with a pen at least as wide as
// the box in both directions.
bool isPenCoveredRectangle(const PathData& path, Fixed26 width) {
  if (path.count != 5 && path.count != 6) return false;
  int32_t n = path.count;
  while (n > 0 && (path.nodes[n - 1].type == PATH_MOVE || path.nodes[n - 1].type == PATH_CLOSE)) n--;
  if (n < 2) return false;
  const FixedRect& box = path.bbox;
  int prev = 0;  // 1 vertical, 2 horizontal
  for (int32_t i = 0; i < n; i++) {
    const PathNode& node = path.nodes[i];
    if (i > 0 && node.type != PATH_LINE) return false;
    if ((node.x != box.x0 && node.x != box.x1) || (node.y != box.y0 && node.y != box.y1)) return false;
    if (i == 0) continue;
    const PathNode& last = path.nodes[i - 1];
    int kind;
    if (node.x == last.x)
      kind = 1;
    else if (node.y == last.y)
      kind = 2;
    else
      return false;
    if (kind == prev) return false;
    prev = kind;
  }
  const Fixed26 w = fixedWrapSub(box.x1, box.x0), hgt = fixedWrapSub(box.y1, box.y0);
  return width >= w && width >= hgt;
}

}  // namespace

void appendOutline(PathData& out, const PathData& piece) {
  if (!piece.nodes || piece.count <= 0) return;
  const int64_t want = static_cast<int64_t>(out.count) + piece.count;
  if (!out.nodes || out.capacity < want) {
    void* block = want <= INT32_MAX ? memRealloc(out.nodes, static_cast<size_t>(want) * sizeof(PathNode)) : nullptr;
    if (!block) {
      pathReset(out);
      return;
    }
    out.nodes = static_cast<PathNode*>(block);
    out.capacity = static_cast<int32_t>(want);
  }
  for (int32_t i = 0; i < piece.count; i++) out.nodes[out.count++] = piece.nodes[i];
  rectInclude(out.bbox, piece.bbox.x0, piece.bbox.y0);
  rectInclude(out.bbox, piece.bbox.x1, piece.bbox.y1);
}

namespace {

// A path owned by one call, freed on every exit.
struct ScratchPath {
  PathData p;
  ScratchPath() { pathInit(p); }
  ~ScratchPath() { pathReset(p); }
  ScratchPath(const ScratchPath&) = delete;
  ScratchPath& operator=(const ScratchPath&) = delete;
};

}  // namespace

float segmentDirection(const FixedPoint& a, const FixedPoint& b) {
  const float dx = fixedToFloat(fixedWrapSub(b.x, a.x));
  const float dy = fixedToFloat(fixedWrapSub(b.y, a.y));
  float d = atan2f(dy, dx);
  if (d < 0.0f) d = d + kTwoPi;
  return d;
}

void bevelJoin(PathData& out, const FixedPoint& p, Fixed26 h, float a1, float a2) {
  lineTo(out, offsetPoint(p, h, a1 + kHalfPi));
  lineTo(out, offsetPoint(p, h, a2 + kHalfPi));
}

void miterJoin(PathData& out, const FixedPoint& p, Fixed26 h, Fixed26 miterLimit, float a1, float a2) {
  const Fixed26 q = fixedFromFloat(cosf((a1 - a2) / 2.0f));
  const Fixed26 m = fixedMul(q, miterLimit);
  if (m > -FIXED26_ONE && m < FIXED26_ONE) {
    bevelJoin(out, p, h, a1, a2);
    return;
  }
  // When a1 + a2 wraps past 2 pi the bisector points the other way; q is then
  // negative and the signed length brings the tip back.
  lineTo(out, offsetPoint(p, fixedDiv(h, q), (a1 + a2 + kPi) / 2.0f));
}

void roundJoin(PathData& out, const FixedPoint& p, Fixed26 h, Fixed26 scale, float a1, float a2) {
  float w = a2 - a1;
  if (w > kPi) w = w - kTwoPi;
  if (w < -kPi) w = w + kTwoPi;
  const int32_t n = boundedSteps(fixedToFloat(fixedMul(h, scale)) * w / kPi);
  const float start = a1 + kHalfPi;
  for (int32_t i = 0; i <= n; i++)
    lineTo(out, offsetPoint(p, h, start + static_cast<float>(i) * w / static_cast<float>(n)));
}

void buttCap(PathData& out, const FixedPoint& p, Fixed26 h, float a) {
  moveTo(out, offsetPoint(p, h, a + kThreeHalfPi));
  lineTo(out, offsetPoint(p, h, a + kHalfPi));
}

void squareCap(PathData& out, const FixedPoint& p, Fixed26 h, float a) {
  const Fixed26 c1 = fixedFromFloat(cosf(a + kThreeHalfPi)), s1 = fixedFromFloat(sinf(a + kThreeHalfPi));
  const Fixed26 c2 = fixedFromFloat(cosf(a + kHalfPi)), s2 = fixedFromFloat(sinf(a + kHalfPi));
  auto at = [&](Fixed26 cx, Fixed26 cy) -> FixedPoint {
    return {fixedWrapAdd(p.x, fixedMul(h, cx)), fixedWrapAdd(p.y, fixedMul(h, cy))};
  };
  moveTo(out, at(c1, s1));
  lineTo(out, at(fixedWrapAdd(c1, s1), fixedWrapSub(s1, c1)));
  lineTo(out, at(fixedWrapSub(c2, s2), fixedWrapAdd(s2, c2)));
  lineTo(out, at(c2, s2));
}

void roundCap(PathData& out, const FixedPoint& p, Fixed26 h, Fixed26 scale, float a) {
  int64_t est = fixedRound(fixedMul(h, scale));
  if (est < 0) est = est == INT64_MIN ? INT64_MAX : -est;
  const int32_t n = est >= kMaxRoundSteps ? kMaxRoundSteps : est <= 3 ? 3 : static_cast<int32_t>(est);
  const float start = a + kThreeHalfPi;
  moveTo(out, offsetPoint(p, h, start));
  for (int32_t i = 1; i <= n; i++)
    lineTo(out, offsetPoint(p, h, start + static_cast<float>(i) * (-kPi) / static_cast<float>(n)));
}

void strokeSide(const PathData& subpath, Fixed26 h, Fixed26 scale, int32_t cap, int32_t join, Fixed26 miterLimit,
                PathData& out) {
  if (!subpath.nodes || subpath.count < 1) return;
  const StrokeParams sp = {h, scale, cap, join, miterLimit};
  const PathNode* nodes = subpath.nodes;
  bool closed = nodes[subpath.count - 1].type == PATH_CLOSE;
  int32_t np = closed ? subpath.count - 1 : subpath.count;  // points p0 .. p(np-1)
  if (np < 2) return;
  auto pt = [&](int32_t i) -> FixedPoint { return {nodes[i].x, nodes[i].y}; };
  // Implicit closing: a repeated start point at the end closes the subpath.
  while (np >= 4 && samePoint(pt(np - 1), pt(0))) {
    np--;
    closed = true;
  }
  const int32_t e = np - 1;
  auto dir = [&](int32_t i) -> float { return segmentDirection(pt(i), i < e ? pt(i + 1) : pt(0)); };

  if (closed) {
    vertex(out, pt(0), pt(e), pt(1), sp, dir(e), dir(0), true);
  } else if (cap == CAP_SQUARE) {
    squareCap(out, pt(0), h, dir(0));
  } else if (cap == CAP_ROUND) {
    roundCap(out, pt(0), h, scale, dir(0));
  } else {
    buttCap(out, pt(0), h, dir(0));
  }
  for (int32_t i = 1; i <= e; i++) {
    if (samePoint(pt(i), pt(i - 1))) break;
    if (closed || i < e) {
      const FixedPoint after = i < e ? pt(i + 1) : pt(0);
      vertex(out, pt(i), pt(i - 1), after, sp, dir(i - 1), dir(i), false);
    } else {
      lineTo(out, offsetPoint(pt(e), h, dir(e - 1) + kHalfPi));
    }
  }
  if (closed) closeOutline(out);
}

void strokeToOutline(const PathData& path, const Fixed26& width, const Fixed26& scale, int32_t cap, int32_t join,
                     const Fixed26& miterLimit, PathData& out) {
  if (!path.nodes || path.count < 2) return;
  const int64_t want = (static_cast<int64_t>(out.count) + 2 * static_cast<int64_t>(path.count) + 255) & ~int64_t(255);
  if (out.capacity < want && want <= INT32_MAX) {
    void* block = memRealloc(out.nodes, static_cast<size_t>(want) * sizeof(PathNode));
    if (block) {
      out.nodes = static_cast<PathNode*>(block);
      out.capacity = static_cast<int32_t>(want);
    } else {
      pathReset(out);
    }
  }
  const Fixed26 h = fixedShiftRight(width, 1);
  const bool rectangle = isPenCoveredRectangle(path, width);
  ScratchPath sub, reversed;
  int32_t next = 0;
  while (next >= 0) {
    next = extractSubpath(path, next, sub.p);
    if (!sub.p.nodes || sub.p.count <= 0) continue;
    if (sub.p.count == 1) {
      appendDot(out, sub.p.nodes[0].x, sub.p.nodes[0].y, width);
    } else if (rectangle) {
      // A narrow rectangle under a wide pen: the inner offsets cross over, so
      // only the side whose outline is the larger one is kept (a solid block).
      ScratchPath t1, t2;
      strokeSide(sub.p, h, scale, cap, join, miterLimit, t1.p);
      reversePath(sub.p, reversed.p);
      strokeSide(reversed.p, h, scale, cap, join, miterLimit, t2.p);
      const bool useT2 = fixedWrapSub(t2.p.bbox.x1, t2.p.bbox.x0) >= fixedWrapSub(t1.p.bbox.x1, t1.p.bbox.x0) &&
                         fixedWrapSub(t2.p.bbox.y1, t2.p.bbox.y0) >= fixedWrapSub(t1.p.bbox.y1, t1.p.bbox.y0);
      appendOutline(out, useT2 ? t2.p : t1.p);
    } else {
      strokeSide(sub.p, h, scale, cap, join, miterLimit, out);
      reversePath(sub.p, reversed.p);
      strokeSide(reversed.p, h, scale, cap, join, miterLimit, out);
    }
  }
}

}  // namespace vex
