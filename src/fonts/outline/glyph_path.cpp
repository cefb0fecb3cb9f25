/*
 * Turns glyph outlines into path nodes, contour by contour. Both entry points check the outline's
 * arrays and hand it to an OutlineWalk, which picks a start point for each contour, reads the tags
 * to choose lines, quadratic or cubic curves, and maps each point through the builder's scale and
 * offset just before appending it. Midpoints are therefore computed in outline units, before any
 * scaling. The Type 1 entry differs only in the lift it may add to y.
 */
#include "fonts/outline/glyph_path.h"

#include "fonts/face/font_face.h"

namespace vex {

namespace {

// The on bit wins over the cubic bit; a point with neither is a quadratic control point.
constexpr uint8_t kTagOn = 1;
constexpr uint8_t kTagCubic = 2;

struct Point {
  int64_t x;
  int64_t y;
};

// One outline walked into the builder's path, with every y raised by lift.
class OutlineWalk {
 public:
  OutlineWalk(const GlyphOutline* o, GlyphPathBuilder* b, int64_t lift) : o_(o), b_(b), lift_(lift) {}

  void run() {
    int32_t first = 0;
    for (int32_t c = 0; c < o_->nContours; ++c) {
      // Contour ends are inclusive, so the next contour starts one point later.
      int32_t last = o_->contourEnds[c];
      // Contour ends out of order or past the points end the walk: the
      // outline is not read beyond its arrays.
      if (last < first || last >= o_->nPoints) break;
      contour(first, last);
      first = last + 1;
    }
  }

 private:
  Point at(int32_t i) const { return Point{o_->points[2 * i], static_cast<int64_t>(o_->points[2 * i + 1]) + lift_}; }
  uint8_t tag(int32_t i) const { return o_->tags[i]; }
  bool isOn(int32_t i) const { return (tag(i) & kTagOn) != 0; }
  bool isCubic(int32_t i) const { return (tag(i) & (kTagOn | kTagCubic)) == kTagCubic; }

  // 16384 outline units make one scale: x = 8192 with scaleX = 640 gives 8192 * 640 >> 14 = 320,
  // then the offset is added.
  Fixed26 mapX(int64_t x) const { return fixedWrapAdd(fixedShiftRight(fixedWrapMulRaw(x, b_->scaleX), 14), b_->offsetX); }
  Fixed26 mapY(int64_t y) const { return fixedWrapAdd(fixedShiftRight(fixedWrapMulRaw(y, b_->scaleY), 14), b_->offsetY); }

  void line(const Point& p) { pathLineTo(b_->path, mapX(p.x), mapY(p.y)); }
  void quad(const Point& c, const Point& p) { pathQuadTo(b_->path, mapX(c.x), mapY(c.y), mapX(p.x), mapY(p.y)); }
  void cubic(const Point& c1, const Point& c2, const Point& p) {
    pathCurveTo(b_->path, mapX(c1.x), mapY(c1.y), mapX(c2.x), mapY(c2.y), mapX(p.x), mapY(p.y));
  }

  void contour(int32_t first, int32_t last) {
    Point start;
    int32_t i = first;
    // A contour may begin with a quadratic control point, which the path cannot start at. It then
    // starts at the last point if that is on the curve, else midway between first and last: (0, 0)
    // and (100, 40) give (50, 20). In both cases i stays at first, so that control point is still
    // drawn.
    if ((tag(first) & (kTagOn | kTagCubic)) != 0) {
      start = at(first);
      ++i;
    } else if (isOn(last)) {
      start = at(last);
    } else {
      const Point a = at(first), z = at(last);
      start = Point{fixedShiftRight(a.x + z.x, 1), fixedShiftRight(a.y + z.y, 1)};
    }
    pathMoveTo(b_->path, mapX(start.x), mapY(start.y));
    while (i <= last) {
      if (isOn(i)) {
        line(at(i));
        ++i;
      } else if (isCubic(i)) {
        if (i + 2 <= last) {
          cubic(at(i), at(i + 1), at(i + 2));
          i += 3;
        } else if (i + 1 <= last) {
          // Only two control points are left, so the start point serves as the curve's end.
          cubic(at(i), at(i + 1), start);
          i += 2;
        } else {
          // A lone cubic control point at the contour's end: the curve
          // closes to the start point instead of reading past the contour.
          cubic(at(i), at(i), start);
          i += 1;
        }
      } else {
        // Quadratic control points: consecutive ones meet at their midpoint.
        Point control = at(i);
        for (;;) {
          if (i == last) {
            quad(control, start);
            ++i;
            break;
          }
          if (isOn(i + 1) || isCubic(i + 1)) {
            quad(control, at(i + 1));
            i += 2;
            break;
          }
          const Point next = at(i + 1);
          // Controls (0, 100) and (100, 100) meet at (50, 100); the second then becomes the
          // control of the next curve.
          quad(control, Point{fixedShiftRight(control.x + next.x, 1), fixedShiftRight(control.y + next.y, 1)});
          control = next;
          ++i;
        }
      }
    }
    // A recorded close must be stored unconditionally, because placeGlyphSteps replays it through
    // pathClose on the destination path.
    if (b_->recordCloses)
      pathAppendNode(b_->path, PATH_CLOSE, 0, 0);
    else
      pathClose(b_->path);
  }

  const GlyphOutline* o_;
  GlyphPathBuilder* b_;
  int64_t lift_;
};

}  // namespace

void outlineToPath(const GlyphOutline* outline, GlyphPathBuilder* builder) {
  if (outline == nullptr || builder == nullptr || outline->nContours <= 0 || outline->points == nullptr ||
      outline->tags == nullptr || outline->contourEnds == nullptr)
    return;
  OutlineWalk(outline, builder, 0).run();
}

void outlineToPathType1(const GlyphOutline* outline, const int32_t* bearings, GlyphPathBuilder* builder) {
  if (outline == nullptr || builder == nullptr || outline->nContours <= 0 || outline->points == nullptr ||
      outline->tags == nullptr || outline->contourEnds == nullptr)
    return;
  // Compares the upper 16 bits, unsigned to avoid sign extension. A bearing of -0x83000 is
  // 0xFFF7D000, so it matches, and the lift brings that height to 0.
  const bool lift = bearings != nullptr && (static_cast<uint32_t>(bearings[1]) >> 16) == 0xFFF7u;
  OutlineWalk(outline, builder, lift ? 0x83000 : 0).run();
}

}  // namespace vex
