/*
 * Turns curves into lines in two passes over the nodes: the first adds up how many nodes will
 * result so the block can be reserved at once, the second writes them. Both passes track the
 * current point and ask the same depth functions, so a change to how one treats a node has to be
 * made in the other. A quadratic occupies two consecutive nodes and a cubic three, with the kind
 * read from the first of them.
 */
#include "render/stroke/flatten_path.h"

#include "base/flatten.h"
#include "base/mem.h"

namespace vex {

namespace {

// The depth table: device-pixel size bounds, each row including its lower bound.
int32_t depthForSize(Fixed26 d) {
  static const Fixed26 bounds[7] = {4 * FIXED26_ONE,  6 * FIXED26_ONE,  12 * FIXED26_ONE, 20 * FIXED26_ONE,
                                    40 * FIXED26_ONE, 80 * FIXED26_ONE, 200 * FIXED26_ONE};
  // Counts the bounds reached: 12 pixels passes 4, 6 and 12, giving depth 3 and 8 lines. Below 4
  // the curve becomes a single line, and from 200 up it gets 128.
  int32_t k = 0;
  while (k < 7 && d >= bounds[k]) k++;
  return k;
}

// Width plus height of the box of n points, wrapping like every Fixed26 sum.
Fixed26 polygonSpan(const FixedPoint* p, int n) {
  // The box starts from the first point, so n must be at least 1.
  Fixed26 x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (int i = 1; i < n; i++) {
    if (p[i].x < x0) x0 = p[i].x;
    if (p[i].x > x1) x1 = p[i].x;
    if (p[i].y < y0) y0 = p[i].y;
    if (p[i].y > y1) y1 = p[i].y;
  }
  return fixedWrapAdd(fixedWrapSub(x1, x0), fixedWrapSub(y1, y0));
}

FixedPoint nodePoint(const PathNode& n) { return {n.x, n.y}; }

}  // namespace

int32_t quadSubdivisionDepth(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2, Fixed26 scale) {
  const FixedPoint pts[3] = {p0, p1, p2};
  // A polygon 30 wide and 10 high at scale 2 measures 80 pixels, which gives depth 6 and 64 lines.
  return depthForSize(fixedMul(polygonSpan(pts, 3), scale));
}

int32_t cubicSubdivisionDepth(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2, const FixedPoint& p3,
                              Fixed26 scale) {
  const FixedPoint pts[4] = {p0, p1, p2, p3};
  return depthForSize(fixedMul(polygonSpan(pts, 4), scale));
}

void flattenPath(const PathData& source, PathData& result, const Fixed26* scale) {
  // source and result must be different paths, because emptying result first would otherwise
  // discard the nodes to be read.
  result.count = 0;
  rectSetEmpty(result.bbox);
  const Fixed26 s = scale ? *scale : FIXED26_ONE;
  const int32_t n = source.nodes ? source.count : 0;

  // Sizing pass: one node per move or line, 2^k per curve (closes not counted).
  int64_t total = 0;
  FixedPoint cur = {0, 0};
  for (int32_t i = 0; i < n; i++) {
    const PathNode& node = source.nodes[i];
    // A curve cut off by the end of the path fails this test and its nodes are handled as plain
    // line ends, here and in the emitting pass.
    if (node.type == PATH_QUAD && i + 1 < n) {
      const FixedPoint c = nodePoint(node), e = nodePoint(source.nodes[i + 1]);
      total += int64_t(1) << quadSubdivisionDepth(cur, c, e, s);
      cur = e;
      i += 1;
    } else if (node.type == PATH_CUBIC && i + 2 < n) {
      const FixedPoint c1 = nodePoint(node), c2 = nodePoint(source.nodes[i + 1]), e = nodePoint(source.nodes[i + 2]);
      total += int64_t(1) << cubicSubdivisionDepth(cur, c1, c2, e, s);
      cur = e;
      i += 2;
    } else if (node.type != PATH_CLOSE) {
      total += 1;
      cur = nodePoint(node);
    }
  }
  // Rounds up to a multiple of 256: 300 nodes reserve 512, and 0 stays 0.
  const int64_t want = (total + 255) & ~int64_t(255);
  if (want > result.capacity || !result.nodes) {
    // 64-bit size; a reservation beyond what a path can count is left to the
    // ordinary growth of the appends (which stops at the path limit).
    void* block = want <= INT32_MAX ? memRealloc(result.nodes, static_cast<size_t>(want) * sizeof(PathNode)) : nullptr;
    if (block) {
      result.nodes = static_cast<PathNode*>(block);
      result.capacity = static_cast<int32_t>(want);
    } else if (want <= INT32_MAX && want > 0) {
      // A null block for a request of zero nodes is no failure, hence the test for want above 0.
      pathReset(result);
    }
  }

  // Emitting pass.
  cur = {0, 0};
  // Starts again from (0, 0) so that each curve gets the depth it was counted with.
  for (int32_t i = 0; i < n; i++) {
    const PathNode& node = source.nodes[i];
    if (node.type == PATH_QUAD && i + 1 < n) {
      const FixedPoint c = nodePoint(node), e = nodePoint(source.nodes[i + 1]);
      flattenQuad(cur, c, e, result, quadSubdivisionDepth(cur, c, e, s));
      cur = e;
      i += 1;
    } else if (node.type == PATH_CUBIC && i + 2 < n) {
      const FixedPoint c1 = nodePoint(node), c2 = nodePoint(source.nodes[i + 1]), e = nodePoint(source.nodes[i + 2]);
      flattenCubic(cur, c1, c2, e, result, cubicSubdivisionDepth(cur, c1, c2, e, s));
      cur = e;
      i += 2;
    } else if (node.type == PATH_CLOSE) {
      if (result.nodes && result.count >= 3 && result.nodes[result.count - 1].type != PATH_CLOSE)
        pathAppendNode(result, PATH_CLOSE, 0, 0);
    } else {
      const int32_t type = node.type == PATH_MOVE ? PATH_MOVE : PATH_LINE;
      rectInclude(result.bbox, node.x, node.y);
      pathAppendNode(result, type, node.x, node.y);
      cur = nodePoint(node);
    }
  }
}

}  // namespace vex
