// The page-turn fold. Geometry is worked out for the bottom-right corner
// C = (W, H) in the "frame"; the top-right variant only mirrors every y of
// the frame (y -> H - y) on its way to the target, so both corners share one
// drawing. Each step has a box (origin at the floor of its minimum, size the
// ceiling of its extent, clipped to the target): the converters start at the
// box's top-left pixel and the step's masks cover only the box.
#include "viewer/page_turn.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "base/fixed26.h"
#include "raster/blend.h"
#include "raster/raster32.h"
#include "raster/raster8.h"
#include "raster/scan_converter.h"
#include "raster/shade_converter.h"

namespace vex {

namespace {

constexpr Fixed26 kOne = FIXED26_ONE;
// Derived points are kept within +-2^30 pixels, so sums of a few of them
// cannot overflow; the converters take +-2^23 pixels (1/128 units in 31 bits).
constexpr Fixed26 kFar = int64_t(1) << 56;
constexpr int32_t kConverterLimit = 1 << 30;
constexpr int32_t kCurveDepth = 4;
constexpr uint32_t kShadowLevel = 64;
constexpr uint32_t kCurlLevel = 80;

struct Pt {
  Fixed26 x, y;
};

Fixed26 clampFar(Fixed26 v) { return v < -kFar ? -kFar : (v > kFar ? kFar : v); }
Fixed26 mid(Fixed26 a, Fixed26 b) { return (a + b) / 2; }
Pt mid(Pt a, Pt b) { return {mid(a.x, b.x), mid(a.y, b.y)}; }
Pt add(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Fixed26 fromPixels(int64_t v) { return static_cast<Fixed26>(v) * kOne; }
int64_t floorPixels(Fixed26 v) { return fixedShiftRight(v, 26); }
int64_t ceilPixels(Fixed26 v) { return fixedShiftRight(v + (kOne - 1), 26); }
int32_t to128(Fixed26 v) {
  const int64_t c = fixedShiftRight(v, 19);
  return static_cast<int32_t>(c < -kConverterLimit ? -kConverterLimit : (c > kConverterLimit ? kConverterLimit : c));
}

class FoldPainter {
 public:
  FoldPainter(Raster32& target, const Raster32& page1, const Raster32& page2, uint32_t colour, bool mirror,
              PageTurnBoxes* boxes)
      : target_(target), page1_(page1), page2_(page2), colour_(colour), mirror_(mirror), boxes_(boxes) {
    setBlendMode(normal_, 0);
    W = fromPixels(target.width);
    H = fromPixels(target.height);
  }

  Fixed26 W, H;

  // Copies the frame rectangle (whole pixels) of a page into the target.
  void copy(const Raster32& page, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    if (mirror_) {
      const int64_t t = y0;
      y0 = target_.height - y1;
      y1 = target_.height - t;
    }
    const int32_t rect[4] = {clampInt(x0), clampInt(y0), clampInt(x1), clampInt(y1)};
    target_.copyRect(&page, rect);
  }
  const Raster32& page1() const { return page1_; }
  const Raster32& page2() const { return page2_; }

  // Starts a step over the frame box (x0, y0) - (x1, y1); false when it is
  // empty (the step then draws nothing).
  bool begin(Fixed26 x0, Fixed26 y0, Fixed26 x1, Fixed26 y1, bool masks) {
    if (mirror_) {
      const Fixed26 t = y0;
      y0 = H - y1;
      y1 = H - t;
    }
    int64_t bx = floorPixels(x0), by = floorPixels(y0);
    int64_t bx1 = bx + ceilPixels(x1 - x0), by1 = by + ceilPixels(y1 - y0);
    if (bx < 0) bx = 0;
    if (by < 0) by = 0;
    if (bx1 > target_.width) bx1 = target_.width;
    if (by1 > target_.height) by1 = target_.height;
    if (bx1 <= bx || by1 <= by) return false;
    ox_ = static_cast<int32_t>(bx);
    oy_ = static_cast<int32_t>(by);
    bw_ = static_cast<int32_t>(bx1 - bx);
    bh_ = static_cast<int32_t>(by1 - by);
    if (boxes_ != nullptr && boxes_->count < PageTurnBoxes::kMax) {
      int32_t* r = boxes_->rect[boxes_->count++];
      r[0] = ox_, r[1] = oy_, r[2] = ox_ + bw_, r[3] = oy_ + bh_;
    }
    masksOk_ = false;
    if (masks) {
      const int32_t stride = (bw_ + 3) & ~3;
      masksOk_ = maskA_.initZeroed(bw_, bh_, stride) && maskB_.initZeroed(bw_, bh_, stride);
    }
    return true;
  }
  // Darkens by mask B and frees the step's masks.
  void end() {
    if (masksOk_) target_.darkenByMask(&maskB_, ox_, oy_);
    maskA_.initZeroed(0, 0, 0);
    maskB_.initZeroed(0, 0, 0);
    masksOk_ = false;
  }

  // ---- the step's path, in the area converter ----
  void start(Pt p) {
    sc_.clear();
    sc_.reset(ox_ * 128, oy_ * 128, bh_);
    first_ = p;
    sc_.moveTo(to128(p.x), to128(y(p.y)));
  }
  void line(Pt p) { sc_.lineTo(to128(p.x), to128(y(p.y))); }
  void quad(Pt c, Pt p) { sc_.quadTo(to128(c.x), to128(y(c.y)), to128(p.x), to128(y(p.y)), kCurveDepth); }
  void path(std::initializer_list<Pt> points) {
    bool firstPoint = true;
    for (const Pt& p : points) {
      if (firstPoint)
        start(p);
      else
        line(p);
      firstPoint = false;
    }
  }
  void close() { line(first_); }

  // Outputs of the path, through views of the box alone: a path reaching
  // left of the box leaves cells folded onto the column before it, which
  // must not be drawn.
  void compositePage2() {
    if (page2_.width != target_.width || page2_.height != target_.height || page2_.stride != target_.stride ||
        page2_.pixels == nullptr)
      return;
    Raster32View box(boxStart(target_), bw_, bh_, target_.stride);
    const Raster32View source(boxStart(page2_), bw_, bh_, page2_.stride);
    const int32_t origin[2] = {0, 0};
    sc_.fillFromRaster(box, origin, source);
  }
  void fillColour() {
    Raster32View box(boxStart(target_), bw_, bh_, target_.stride);
    const SpanFillTarget t{&box, &normal_, 0, 0, colour_};
    sc_.fillColorNonZero(t);
  }
  void level(uint32_t value) {
    if (masksOk_) sc_.renderMaskAlpha(maskA_, value);
  }

  // A polygon of shaded vertices raised into mask B, capped by mask A when
  // asked.
  struct ShadedPt {
    Pt p;
    int32_t shade;
  };
  void shade(std::initializer_list<ShadedPt> polygon, bool capped) {
    if (!masksOk_ || polygon.size() == 0) return;
    shade_.clear();
    shade_.reset(ox_ * 128, oy_ * 128, bh_);
    const ShadedPt& f = *polygon.begin();
    shade_.moveTo(to128(f.p.x) - ox_ * 128, to128(y(f.p.y)) - oy_ * 128, f.shade);
    for (auto it = polygon.begin() + 1; it != polygon.end(); ++it)
      shade_.lineTo(to128(it->p.x), to128(y(it->p.y)), it->shade);
    shade_.lineTo(to128(f.p.x), to128(y(f.p.y)), f.shade);
    shade_.fillShadeMask(maskB_, capped ? &maskA_ : nullptr);
  }
  // A band across the whole frame between two vertical (along x) or
  // horizontal (along y) lines, each line with its shade.
  void bandX(Fixed26 a, int32_t sa, Fixed26 b, int32_t sb) {
    shade({{{a, 0}, sa}, {{b, 0}, sb}, {{b, H}, sb}, {{a, H}, sa}}, false);
  }
  void bandY(Fixed26 a, int32_t sa, Fixed26 b, int32_t sb) {
    shade({{{0, a}, sa}, {{W, a}, sa}, {{W, b}, sb}, {{0, b}, sb}}, false);
  }
  void rect(Fixed26 x0, Fixed26 y0, Fixed26 x1, Fixed26 y1) {
    path({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    close();
  }

 private:
  Fixed26 y(Fixed26 v) const { return mirror_ ? H - v : v; }
  uint8_t* boxStart(const Raster32& r) const { return r.rowAt(oy_) + static_cast<ptrdiff_t>(ox_) * 4; }
  static int32_t clampInt(int64_t v) {
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
  }

  Raster32& target_;
  const Raster32& page1_;
  const Raster32& page2_;
  uint32_t colour_;
  bool mirror_;
  PageTurnBoxes* boxes_;
  BlendState normal_;
  ScanConverter sc_;
  ShadeScanConverter shade_;
  Raster8 maskA_, maskB_;
  bool masksOk_ = false;
  int32_t ox_ = 0, oy_ = 0, bw_ = 0, bh_ = 0;
  Pt first_{0, 0};
};

// The corner lifted over the full height: a vertical fold line.
void verticalFold(FoldPainter& f, Fixed26 px, Fixed26 s) {
  const Fixed26 W = f.W, H = f.H;
  const Fixed26 Mx = mid(W, px), Qx = mid(Mx, px), Kx = mid(Qx, Mx);
  f.copy(f.page1(), 0, 0, ceilPixels(px), ceilPixels(H));
  f.copy(f.page2(), floorPixels(Kx), 0, ceilPixels(W), ceilPixels(H));
  if (f.begin(px, 0, Kx, H, false)) {
    f.rect(px, 0, Kx, H);
    f.fillColour();
    f.end();
  }
  if (f.begin(Qx, 0, Mx, H, true)) {
    f.bandX(Qx, 0, Kx, kCurlLevel);
    f.bandX(Kx, kShadowLevel, Mx, 0);
    f.end();
  }
  if (f.begin(px - s, 0, px, H, true)) {
    f.bandX(px - s, 0, px, kShadowLevel);
    f.end();
  }
}

// The corner lifted over the full width: a horizontal fold line at y.
void horizontalFold(FoldPainter& f, Fixed26 y, Fixed26 s) {
  const Fixed26 W = f.W, H = f.H;
  const Fixed26 My = mid(H, y), Qy = mid(My, y), Ky = mid(Qy, My);
  f.copy(f.page1(), 0, 0, ceilPixels(W), ceilPixels(y));
  if (f.begin(0, Ky, W, H, false)) {
    f.rect(0, Ky, W, H);
    f.compositePage2();
    f.end();
  }
  if (f.begin(0, y, W, Ky, false)) {
    f.rect(0, y, W, Ky);
    f.fillColour();
    f.end();
  }
  if (f.begin(0, Qy, W, My, true)) {
    f.bandY(Qy, 0, Ky, kCurlLevel);
    f.bandY(Ky - kOne, kShadowLevel, My, 0);
    f.end();
  }
  if (f.begin(0, y - s, W, y, true)) {
    f.bandY(y, kShadowLevel, y - s, 0);
    f.end();
  }
}

// The corner folded along a slanted line: p is the clamped touch point
// (inside the frame, left of and above C), dx and dy the differences from
// the touch point as given, s the shadow width.
void generalFold(FoldPainter& f, Pt p, Fixed26 dx, Fixed26 dy, Fixed26 s) {
  const Fixed26 W = f.W, H = f.H;
  const Pt C{W, H};
  const Fixed26 a = W - p.x, b = H - p.y;
  const Pt M{mid(W, p.x), mid(H, p.y)};
  const Pt Q = mid(M, p);
  // The slope a / b: for whole-pixel touch points within (1/H, 2^18) already
  // (a <= W + far, b <= H); the bounds keep fractional ones from the
  // quotients' and products' limits.
  const Fixed26 t = std::clamp<Fixed26>(fixedDiv(a, b), 1, fromPixels(int64_t{1} << 18));
  // The fold line L1 through M and the rolled edge's line L0 through Q, both
  // at right angles to (a, b), crossing the bottom (U) and right (V) sides.
  const Pt U1{clampFar(M.x - clampFar(fixedDiv(H - M.y, t))), H};
  const Pt U0{clampFar(Q.x - clampFar(fixedDiv(H - Q.y, t))), H};
  const Pt V1{W, clampFar(M.y - clampFar(fixedMul(t, W - M.x)))};
  const Pt V0{W, clampFar(Q.y - clampFar(fixedMul(t, W - Q.x)))};
  const Pt K2{mid(U0.x, U1.x), H};
  const Pt K1{W, mid(V0.y, V1.y)};
  // The chord of the curl, and the same chord pushed 1.5 px further so that
  // page 2 reaches under the rolled edge.
  const Pt Bc{U1.x - a / 8, H - b / 8};
  const Pt Ac{W - a / 8, V1.y - b / 8};
  const Fixed26 oneHalf = 3 * (kOne / 2);
  Fixed26 ex = oneHalf, ey = oneHalf;
  if (dx < dy)
    ex = clampFar(fixedMul(clampFar(fixedDiv(dy, dx)), oneHalf));
  else
    ey = clampFar(fixedMul(clampFar(fixedDiv(dx, dy)), oneHalf));
  const Pt Bu{Bc.x - ex, Bc.y};
  const Pt Au{Ac.x, Ac.y - ey};
  // The flap: the back of page 1 between p and the fold line.
  const Pt F1 = mid(p, U1), F2 = mid(p, V1);
  const Pt G1 = mid(F1, U1), G2 = mid(F2, V1);
  // Shadow offsets of the flap, whole pixels along the flap's two edges.
  const float sf = fixedToFloat(s);
  auto offset = [&](Pt e) -> Pt {
    const float x = fixedToFloat(e.x), y = fixedToFloat(e.y);
    const float length = std::sqrt(x * x + y * y);
    if (!(length > 0.0f) || !std::isfinite(length)) return {0, 0};
    const float ox = x * sf / length, oy = y * sf / length;
    // |ox|, |oy| <= s <= 20: the truncations are in range.
    return {-fromPixels(static_cast<int32_t>(ox)), -fromPixels(static_cast<int32_t>(oy))};
  };
  const Pt D1 = offset({V1.x - p.x, V1.y - p.y});
  const Pt D2 = offset({U1.x - p.x, U1.y - p.y});
  const Pt S = add(add(p, D1), D2);

  f.copy(f.page1(), 0, 0, ceilPixels(W), ceilPixels(H));

  // Page 2 under the corner, and its shadow along the rolled edge.
  if (f.begin(std::max<Fixed26>(0, U0.x), std::max<Fixed26>(0, V0.y), W, H, true)) {
    f.path({U0, C, V0});
    f.quad(K1, Au);
    f.line(Bu);
    f.quad(K2, U0);
    f.close();
    f.compositePage2();
    f.path({U1, V1, V0});
    f.quad(K1, Au);
    f.line(Bu);
    f.quad(K2, U0);
    f.line(U1);
    f.close();
    f.level(kShadowLevel);
    f.shade({{U0, 64}, {K2, 64}, {K1, 64}, {V0, 64}}, true);
    f.shade({{K2, 64}, {U1, 0}, {V1, 0}, {K1, 64}}, true);
    f.end();
  }
  // The back of the page, darkening towards its rolled edge.
  if (f.begin(std::max<Fixed26>(0, std::min(p.x, U0.x)), std::max<Fixed26>(0, std::min(p.y, V0.y)), W, H, true)) {
    f.path({p, F1});
    f.quad(G1, Bc);
    f.line(Ac);
    f.quad(G2, F2);
    f.close();
    f.fillColour();
    f.path({F2, F1});
    f.quad(G1, Bc);
    f.line(Ac);
    f.quad(G2, F2);
    f.close();
    f.level(kCurlLevel);
    f.shade({{K2, 80}, {K1, 80}, {V0, 0}, {U0, 0}}, true);
    f.end();
  }
  // The flap's shadow on page 1.
  const Pt pD1 = add(p, D1), pD2 = add(p, D2), U1D1 = add(U1, D1), V1D2 = add(V1, D2);
  Fixed26 minX = U0.x, minY = V0.y;
  for (const Pt& q : {S, pD1, pD2, U1D1, V1D2}) {
    minX = std::min(minX, q.x);
    minY = std::min(minY, q.y);
  }
  if (f.begin(std::max<Fixed26>(0, minX), std::max<Fixed26>(0, minY), W, H, true)) {
    f.path({S, U0});
    f.quad(U1, F1);
    f.line(p);
    f.line(F2);
    f.quad(V1, V0);
    f.close();
    f.level(kShadowLevel);
    f.shade({{pD1, 0}, {U1D1, 0}, {U1, 64}, {p, 64}}, true);
    f.shade({{pD2, 0}, {V1D2, 0}, {V1, 64}, {p, 64}}, true);
    f.shade({{pD2, 0}, {S, 0}, {p, 64}}, true);
    f.shade({{pD1, 0}, {S, 0}, {p, 64}}, true);
    f.end();
  }
}

void drawFold(Raster32& target, const Raster32& page1, const Raster32& page2, FixedPoint touch, uint32_t colour,
              bool mirror, PageTurnBoxes* boxes) {
  if (boxes != nullptr) boxes->count = 0;
  if (!target.hasPixels() || target.bitsPerPixel != 32 || target.width > kPageTurnMaxSide ||
      target.height > kPageTurnMaxSide)
    return;
  FoldPainter f(target, page1, page2, colour, mirror, boxes);
  const Fixed26 W = f.W, H = f.H;
  // Touch points are taken within the range of a 32-bit pixel coordinate
  // (what the viewer passes), so every difference from the corner fits.
  const Fixed26 limit = fromPixels(int64_t{1} << 31);
  const Fixed26 tx = std::clamp(touch.x, -limit, limit);
  Fixed26 ty = std::clamp(touch.y, -limit, limit);
  if (mirror) ty = H - ty;
  const Fixed26 dx = W - tx, dy = H - ty;
  Fixed26 d;
  if (dx == 0) {
    d = dy < 0 ? -dy : dy;
  } else if (dy == 0) {
    d = dx < 0 ? -dx : dx;
  } else {
    const float fx = fixedToFloat(dx), fy = fixedToFloat(dy);
    d = fixedFromFloat(std::sqrt(fx * fx + fy * fy));
  }
  const Fixed26 s = d <= fromPixels(80) ? fixedShiftRight(d, 2) : fromPixels(20);
  // A fold point further left than twice the frame's half-perimeter puts
  // the fold line, and everything drawn beyond it, outside the frame:
  // bringing it in to there changes no pixel and keeps the products of the
  // fold within Fixed26.
  const Fixed26 far = 2 * (W + H) + fromPixels(128);
  const Pt p{std::clamp(tx, -far, W), std::clamp<Fixed26>(ty, 0, H)};
  if (tx >= W)
    horizontalFold(f, p.y, s);
  else if (p.y >= H)
    verticalFold(f, tx, s);
  else
    generalFold(f, p, dx, dy, s);
}

}  // namespace

void drawPageTurn(Raster32& target, const Raster32& page1, const Raster32& page2, FixedPoint touch, uint32_t colour,
                  PageTurnBoxes* boxes) {
  drawFold(target, page1, page2, touch, colour, false, boxes);
}

void drawPageTurnAlt(Raster32& target, const Raster32& page1, const Raster32& page2, FixedPoint touch,
                     uint32_t colour, PageTurnBoxes* boxes) {
  drawFold(target, page1, page2, touch, colour, true, boxes);
}

}  // namespace vex
