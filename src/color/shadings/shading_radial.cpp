// Radial shadings (type 3). Concentric circles are coloured pixel by pixel
// from the distance to the centre; circles with different centres are drawn
// as a fan of four-sided sectors between the start and end circles through
// a ShadeScanConverter, with the regions beyond the circles that Extend asks
// for. The RGBA and gray painters share every step, so both devices show
// the same shape.
#include <cmath>

#include "color/shadings/shade_pixels.h"
#include "color/shadings/shading_types.h"
#include "color/value_reading.h"
#include "raster/shade_converter.h"

namespace vex {

void ShadingRadial::load() {
  // The flag is set before anything is read, so loading is tried once even if the dictionary is
  // incomplete. Without six Coords the circles keep their zero defaults, and painting then draws
  // nothing.
  if (loaded) return;
  loaded = 1;
  loadBase();
  const PdfDict* d = dict();
  if (d != nullptr) {
    PdfValue holder;
    const PdfArray* a = readArray(document, dictFind(d, "Coords"), &holder);
    if (a != nullptr && a->count >= 6) {
      Fixed26* out[6] = {&x0, &y0, &r0, &x1, &y1, &r1};
      for (int32_t i = 0; i < 6; ++i) *out[i] = readFixed(document, &a->items[i]);
    }
  }
  table.read(document, d, colorSpace.get());
}

namespace {

// The table a converter fills from for each target.
inline void fillFromTable(ShadeScanConverter& sc, Raster32& t, const ShadeTable& table) {
  // Vertices carry table indices from 0 to 255, not colours, so the fill looks up the colour for
  // the interpolated index.
  sc.fillRgbaFromTable(t, table.colorTable);
}
inline void fillFromTable(ShadeScanConverter& sc, Raster16& t, const ShadeTable& table) {
  sc.fillGrayFromTable(t, table.grayTable);
}

// Reuses one converter for all the polygons of a painting. ox, oy and rows must be set before
// begin(), which passes them on for each new polygon.
struct ConeFrame {
  ShadeScanConverter sc;
  int32_t ox = 0, oy = 0;  // origin in 1/128 pixel
  int32_t rows = 0;

  void begin() {
    sc.clear();
    sc.reset(ox, oy, rows);
  }
  // Only the starting point has the origin subtracted here; the line calls pass absolute
  // positions, and mixing the two would shift the polygon.
  void moveTo(const FixedPoint& p, int32_t shade) {
    sc.moveTo(static_cast<int32_t>(static_cast<int64_t>(toSubpixel(p.x)) - ox),
              static_cast<int32_t>(static_cast<int64_t>(toSubpixel(p.y)) - oy), shade);
  }
  void lineTo(const FixedPoint& p, int32_t shade) { sc.lineTo(toSubpixel(p.x), toSubpixel(p.y), shade); }
  void lineToSub(int32_t x, int32_t y, int32_t shade) { sc.lineTo(x, y, shade); }
};

int32_t clampSub(int64_t v) {
  constexpr int64_t kLimit = int64_t(1) << 30;
  return static_cast<int32_t>(v < -kLimit ? -kLimit : v > kLimit ? kLimit : v);
}

// Background under what the polygons left partly or not at all covered.
void underlayBackground(Raster32& t, uint32_t bg, uint8_t) {
  for (int32_t y = 0; y < t.height; ++y) {
    uint8_t* px = t.rowAt(y);
    for (int32_t x = 0; x < t.width; ++x, px += 4) {
      // Three cases by alpha: 0 takes the plain background, 1 to 249 is blended and made opaque,
      // and 250 or more is left as it is.
      const uint32_t a = px[3];
      if (a == 0) {
        shadepx::store(t, px, bg, 255);
      } else if (a < 250) {
        for (int i = 0; i < 3; ++i) px[i] = static_cast<uint8_t>((px[i] * a + ((bg >> (8 * i)) & 0xFF) * (256 - a)) >> 8);
        px[3] = 255;
      }
    }
  }
}

void underlayBackground(Raster16& t, uint32_t, uint8_t gray) {
  for (int32_t y = 0; y < t.height; ++y) {
    uint8_t* px = t.rowAt(y);
    for (int32_t x = 0; x < t.width; ++x, px += 2) {
      const uint32_t a = px[1];
      if (a == 0) {
        px[0] = gray;
        px[1] = 255;
      } else if (a < 250) {
        // The weights add up to 256: gray 80 at alpha 64 over background 240 gives (5120 + 46080)
        // >> 8 = 200.
        px[0] = static_cast<uint8_t>((px[0] * a + gray * (256 - a)) >> 8);
        px[1] = 255;
      }
    }
  }
}

}  // namespace

template <bool Gray, class Target>
int32_t ShadingRadial::paintConcentric(const Matrix& ctm, const int32_t origin[2], const Raster8& mask,
                                       Target& target) {
  // Equal radii leave no ring to colour and would make the division below divide by zero.
  if (r0 == r1) return 1;
  const Fixed26 dr = fixedWrapSub(r1, r0);
  // The reciprocal of the radius difference with 8 extra bits of precision, which the shift by 8
  // in the pixel loop removes. It is negative when the circles shrink, and the sign cancels there:
  // radii 10 to 6 at distance 8 give -2 / -4 = 0.5.
  const Fixed26 invRadius = (int64_t(1) << 60) / dr;
  Matrix inverse = ctm;
  invertMatrix(inverse);
  // Moving the centre to zero here means the walk delivers x and y relative to it.
  inverse.e = fixedWrapSub(inverse.e, x0);
  inverse.f = fixedWrapSub(inverse.f, y0);
  shadepx::PixelWalk walk(inverse, origin);
  walk.run(mask, target, shadepx::pixelBytes(target), [&](uint32_t m, uint8_t* px, Fixed26 x, Fixed26 y) {
    if (m == 0) return;
    Fixed26 d;
    // On the axes the distance is the coordinate itself, so the float round trip and its loss of
    // precision are avoided.
    if (x == 0)
      d = y < 0 ? fixedWrapNeg(y) : y;
    else if (y == 0)
      d = x < 0 ? fixedWrapNeg(x) : x;
    else
      d = fixedFromFloat(hypotf(fixedToFloat(x), fixedToFloat(y)));
    const Fixed26 t = fixedShiftRight(fixedMul(fixedWrapSub(d, r0), invRadius), 8);
    const uint32_t w = table.lookup(t, background);
    // Mask coverage is scaled by the alpha of the looked-up word: 128 with alpha 255 gives 127.
    shadepx::store(target, px, w, (m * (w >> 24)) >> 8);
  });
  if (Gray) target.applyMask(&mask, 0, 0);
  return 1;
}

template <bool Gray, class Target>
int32_t ShadingRadial::paintCones(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Target& target) {
  // Sector count from the device size of the circles.
  FixedRect box;
  {
    const Fixed26 ax0 = fixedWrapSub(x0, r0), ax1 = fixedWrapSub(x1, r1);
    const Fixed26 ay0 = fixedWrapSub(y0, r0), ay1 = fixedWrapSub(y1, r1);
    const Fixed26 bx0 = fixedWrapAdd(x0, r0), bx1 = fixedWrapAdd(x1, r1);
    const Fixed26 by0 = fixedWrapAdd(y0, r0), by1 = fixedWrapAdd(y1, r1);
    box = {ax0 < ax1 ? ax0 : ax1, ay0 < ay1 ? ay0 : ay1, bx0 > bx1 ? bx0 : bx1, by0 > by1 ? by0 : by1};
  }
  transformRect(ctm, box);
  // Half of width plus height in pixels sets the sectors of each half turn, kept between 20 and
  // 180. A box of 100 by 60 pixels gives 80, so 160 for the full circle.
  const __int128 half = (static_cast<__int128>(box.x1) - box.x0 + (static_cast<__int128>(box.y1) - box.y0)) / 2;
  const __int128 rounded = (half + FIXED26_HALF) >> 26;
  const int32_t sectors = rounded > 180 ? 180 : rounded < 20 ? 20 : static_cast<int32_t>(rounded);
  float startAngle = atan2f(fixedToFloat(fixedWrapSub(y1, y0)), fixedToFloat(fixedWrapSub(x1, x0)));
  if (startAngle < 0) startAngle += 6.2831855f;
  bool hasApex = r0 != r1;
  FixedPoint apex = {0, 0};
  if (hasApex) {
    const Fixed26 dr = fixedWrapSub(r1, r0);
    // The apex is where the radius, extended along the line of centres, reaches zero. For x0 = 0,
    // r0 = 1, x1 = 10, r1 = 3 it is (0 - 10) / 2 = -5. Equal radii have none, hence the guard.
    apex.x = fixedDiv(fixedWrapSub(fixedMul(r1, x0), fixedMul(r0, x1)), dr);
    apex.y = fixedDiv(fixedWrapSub(fixedMul(r1, y0), fixedMul(r0, y1)), dr);
    mapPoint(ctm, apex);
  }
  // Gives the points at the same angle on both circles, in device space; joining them makes one
  // side of a sector.
  auto circlePoints = [&](float theta, FixedPoint& a, FixedPoint& b) {
    const Fixed26 c = fixedFromFloat(cosf(theta)), s = fixedFromFloat(sinf(theta));
    a = {fixedWrapAdd(x0, fixedMul(r0, c)), fixedWrapAdd(y0, fixedMul(r0, s))};
    b = {fixedWrapAdd(x1, fixedMul(r1, c)), fixedWrapAdd(y1, fixedMul(r1, s))};
    mapPoint(ctm, a);
    mapPoint(ctm, b);
  };
  ConeFrame f;
  f.ox = clampSub(static_cast<int64_t>(origin[0]) * 128);
  f.oy = clampSub(static_cast<int64_t>(origin[1]) * 128);
  f.rows = target.height;

  // The region beyond a circle between its points a (previous) and b, in
  // one colour: towards the apex on the narrowing side, out to the target's
  // edge on the widening side.
  // Equal radii: the circles sweep a cylinder, extended along its axis.
  FixedPoint c0 = {x0, y0}, c1 = {x1, y1};
  mapPoint(ctm, c0);
  mapPoint(ctm, c1);
  auto extension = [&](const FixedPoint& a, const FixedPoint& b, bool startSide) {
    if (!(startSide ? table.extend0 : table.extend1)) return;
    const int32_t v = startSide ? 0 : 255;
    if (!hasApex) {
      // The vector runs from the end centre to the start centre in device space, so the start side
      // follows it and the end side goes against it.
      const float dx = fixedToFloat(fixedWrapSub(c0.x, c1.x)), dy = fixedToFloat(fixedWrapSub(c0.y, c1.y));
      const float len = hypotf(dx, dy);
      // Written this way round, the test also rejects a length that is not a number.
      if (!(len > 0)) return;
      // Far enough to leave the target from anywhere on the circle.
      const float reach = fabsf(fixedToFloat(a.x) - origin[0]) + fabsf(fixedToFloat(a.y) - origin[1]) +
                          static_cast<float>(target.width) + static_cast<float>(target.height) + 2.0f;
      const float k = (startSide ? reach : -reach) / len;
      const Fixed26 ox = fixedFromFloat(dx * k), oy = fixedFromFloat(dy * k);
      const FixedPoint farA = {fixedWrapAdd(a.x, ox), fixedWrapAdd(a.y, oy)};
      const FixedPoint farB = {fixedWrapAdd(b.x, ox), fixedWrapAdd(b.y, oy)};
      f.begin();
      f.moveTo(a, v);
      f.lineTo(b, v);
      f.lineTo(farB, v);
      f.lineTo(farA, v);
      f.lineTo(a, v);
      fillFromTable(f.sc, target, table);
      return;
    }
    // Going backwards from the start, the cone narrows if the start circle is the smaller one;
    // going forwards from the end, if the end circle is.
    const bool narrowing = startSide ? r0 < r1 : r0 >= r1;
    f.begin();
    if (narrowing) {
      f.moveTo(a, v);
      f.lineTo(b, v);
      f.lineTo(apex, v);
      f.lineTo(a, v);
    } else {
      // The outward direction from the apex through a. Its larger component picks a vertical or
      // horizontal target edge, which keeps the ray through a from running parallel to that edge.
      const Fixed26 ux = fixedWrapSub(a.x, apex.x), uy = fixedWrapSub(a.y, apex.y);
      if (ux == 0 && uy == 0) return;
      const Fixed26 aux = ux < 0 ? fixedWrapNeg(ux) : ux, auy = uy < 0 ? fixedWrapNeg(uy) : uy;
      // Where the ray from the apex through p meets the far edge.
      auto meet = [&](const FixedPoint& p, Fixed26 edge, bool vertical) -> int32_t {
        const Fixed26 pa = vertical ? p.x : p.y, pb = vertical ? p.y : p.x;
        const Fixed26 qa = vertical ? apex.x : apex.y, qb = vertical ? apex.y : apex.x;
        if (pa == qa) return -1;
        // Interpolates along the line from apex to p. With the apex at 0, 0, p at 10, 5 and the
        // edge at 100, the result is 500 / 10 = 50 pixels; the shift by 19 turns Fixed26 into
        // 1/128 pixel, 6400.
        const Fixed26 num = fixedWrapAdd(fixedMul(fixedWrapSub(edge, qa), pb), fixedMul(fixedWrapSub(pa, edge), qb));
        return clampSub(fixedShiftRight(fixedDiv(num, fixedWrapSub(pa, qa)), 19));
      };
      int32_t p[4][2];
      if (auy < aux) {
        const int32_t px = ux <= 0 ? origin[0] : origin[0] + target.width;
        const Fixed26 edge = fixedFromInt(px);
        p[0][0] = p[1][0] = clampSub(static_cast<int64_t>(px) * 128);
        p[0][1] = meet(a, edge, true);
        p[1][1] = meet(b, edge, true);
      } else {
        const int32_t py = uy <= 0 ? origin[1] : origin[1] + target.height;
        const Fixed26 edge = fixedFromInt(py);
        p[0][1] = p[1][1] = clampSub(static_cast<int64_t>(py) * 128);
        p[0][0] = meet(a, edge, false);
        p[1][0] = meet(b, edge, false);
      }
      // Continues from b's edge point to b and then a, so the outline does not cross itself.
      p[2][0] = toSubpixel(b.x), p[2][1] = toSubpixel(b.y);
      p[3][0] = toSubpixel(a.x), p[3][1] = toSubpixel(a.y);
      f.sc.moveTo(static_cast<int32_t>(static_cast<int64_t>(p[0][0]) - f.ox),
                  static_cast<int32_t>(static_cast<int64_t>(p[0][1]) - f.oy), v);
      for (int i = 1; i < 4; ++i) f.lineToSub(p[i][0], p[i][1], v);
      f.lineToSub(p[0][0], p[0][1], v);
    }
    fillFromTable(f.sc, target, table);
  };

  FixedPoint first0, first1;
  circlePoints(startAngle, first0, first1);
  // Two half turns start from the same angle, the direction between the centres, and run opposite
  // ways until they meet behind. Overlapping sectors are thus painted in the same order on both
  // sides of the axis.
  for (int half = 0; half < 2; ++half) {
    const float turn = half == 0 ? 3.1415927f : -3.1415927f;
    FixedPoint prev0 = first0, prev1 = first1;
    for (int32_t k = 1; k <= sectors; ++k) {
      // Computed from k each time rather than summed up, so rounding errors do not build up. With
      // 20 sectors, k = 5 lies 45 degrees from the start.
      const float theta = (static_cast<float>(k) * turn) / static_cast<float>(sectors) + startAngle;
      FixedPoint a, b;
      circlePoints(theta, a, b);
      f.begin();
      f.moveTo(prev0, 0);
      f.lineTo(prev1, 255);
      f.lineTo(b, 255);
      f.lineTo(a, 0);
      f.lineTo(prev0, 0);
      fillFromTable(f.sc, target, table);
      extension(prev0, a, true);
      extension(prev1, b, false);
      prev0 = a;
      prev1 = b;
    }
  }
  // Must come before the mask: it takes low alpha as a sign of missing coverage, and masked pixels
  // would look the same and be filled in.
  if (hasBackground) underlayBackground(target, background, backgroundGray);
  f.sc.release();
  target.applyMask(&mask, 0, 0);
  return 1;
}

int32_t ShadingRadial::paintRgba(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster32& target) {
  // Mask and target must match in size; otherwise 0 is returned before any painting.
  if (!shadepx::sameSize(mask, target)) return 0;
  if (x0 == x1 && y0 == y1) return paintConcentric<false>(ctm, origin, mask, target);
  return paintCones<false>(ctm, origin, mask, target);
}

int32_t ShadingRadial::paintGray(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster16& target) {
  if (!shadepx::sameSize(mask, target)) return 0;
  // Only exactly equal centres take the pixel route; the slightest difference goes to the sector
  // fan.
  if (x0 == x1 && y0 == y1) return paintConcentric<true>(ctm, origin, mask, target);
  return paintCones<true>(ctm, origin, mask, target);
}

}  // namespace vex
