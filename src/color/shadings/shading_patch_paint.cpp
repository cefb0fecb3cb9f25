// Painting Coons (type 6) and tensor-product (type 7) patch meshes: each
// patch becomes a grid of four-sided cells in device space whose vertices
// carry bilinearly interpolated corner colours, and every cell is filled on
// its own through a ColorScanConverter, patch by patch, band by band, so the
// later cell shows where they overlap. Patches reaching beyond 2^18 pixels
// from the device origin are skipped: no page shows them, and the products
// of the grid formulas then stay inside 64 bits.
#include "color/shadings/shade_pixels.h"
#include "color/shadings/shading_types.h"
#include "raster/shade_converter.h"

namespace vex {

namespace {

constexpr Fixed26 kFarAway = int64_t(1) << 44;  // 2^18 pixels

// Colour is a packed word with the alpha byte forced to 255 by the code that fills the grid; x and
// y are already in device space.
struct GridVertex {
  uint32_t colour;
  Fixed26 x, y;
};

void fillRows(ColorScanConverter& sc, Raster32& t, int32_t a, int32_t b) { sc.fillRgba(t, a, b); }
void fillRows(ColorScanConverter& sc, Raster16& t, int32_t a, int32_t b) { sc.fillGray(t, a, b); }

// Saturates rather than wrapping, so a row far outside the 32-bit range stays on its own side of
// the target.
int32_t clampRow(int64_t v) { return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

bool near(const FixedPoint& p) { return p.x > -kFarAway && p.x < kFarAway && p.y > -kFarAway && p.y < kFarAway; }

// One cell from four vertices in drawing order, each edge with the colour of
// the vertex it reaches.
// True when the box of the points misses the target (placed at origin).
template <class Target>
bool missesTarget(Fixed26 minX, Fixed26 minY, Fixed26 maxX, Fixed26 maxY, const int32_t origin[2],
                  const Target& target) {
  // The comparisons are strict, so a box that only touches an edge still counts as a hit. With
  // origin 10 and width 100, a box starting at exactly 110 is kept.
  return maxX < fixedFromInt(origin[0]) || maxY < fixedFromInt(origin[1]) ||
         minX > fixedFromInt(origin[0]) + fixedFromInt(target.width) ||
         minY > fixedFromInt(origin[1]) + fixedFromInt(target.height);
}

// The four vertices must follow the outline of the cell, because each is joined to the next and
// the last back to the first.
template <class Target>
void fillCell(ColorScanConverter& sc, const int32_t origin[2], Target& target, const GridVertex* v[4]) {
  Fixed26 minX = v[0]->x, maxX = v[0]->x, minY = v[0]->y, maxY = v[0]->y;
  for (int i = 1; i < 4; ++i) {
    if (v[i]->x < minX) minX = v[i]->x;
    if (v[i]->x > maxX) maxX = v[i]->x;
    if (v[i]->y < minY) minY = v[i]->y;
    if (v[i]->y > maxY) maxY = v[i]->y;
  }
  // Cells off the target cost nothing.
  if (missesTarget(minX, minY, maxX, maxY, origin, target)) return;
  // The converter works in 1/128 pixel, so an origin of 3 becomes 384. moveTo is given positions
  // with this origin already subtracted, while lineTo is given absolute ones.
  const int32_t ox = static_cast<int32_t>(int64_t(origin[0]) * 128), oy = static_cast<int32_t>(int64_t(origin[1]) * 128);
  sc.reset(ox, oy, target.height);
  sc.moveTo(static_cast<int32_t>(int64_t(toSubpixel(v[0]->x)) - ox), static_cast<int32_t>(int64_t(toSubpixel(v[0]->y)) - oy),
            v[0]->colour);
  // Index 4 wraps to vertex 0 and closes the outline with that vertex's own colour.
  for (int i = 1; i <= 4; ++i) sc.lineTo(toSubpixel(v[i & 3]->x), toSubpixel(v[i & 3]->y), v[i & 3]->colour);
  // The first row is rounded down and the end row up, so partly touched rows are included: a cell
  // from y 2.25 to 5.5 with origin 1 gives 1 and 5.
  fillRows(sc, target, clampRow(fixedShiftRight(minY, 26) - origin[1]),
           clampRow(fixedShiftRight(maxY + FIXED26_ONE - 1, 26) - origin[1]));
}

// Width plus height of the device box of four shading-space points.
__int128 deviceSpan(const Matrix& m, const FixedPoint* p[4]) {
  // The points are boxed in shading space and that box is then transformed. The sums are 128 bits
  // wide so that adding two 64-bit extents cannot overflow.
  FixedRect r;
  rectSetEmpty(r);
  for (int i = 0; i < 4; ++i) rectInclude(r, p[i]->x, p[i]->y);
  transformRect(m, r);
  return static_cast<__int128>(r.x1) - r.x0 + (static_cast<__int128>(r.y1) - r.y0);
}

// Rounds span / per up to whole steps: 100 pixels at 16 per step give 7. The cap of 256 matches
// the 257-entry arrays, and an empty span gives 0, which callers must not divide by.
int32_t steps(__int128 span, int32_t per) {
  const __int128 unit = static_cast<__int128>(per) << 26;
  const __int128 n = (span + unit - 1) / unit;
  return n <= 0 ? 0 : n > 256 ? 256 : static_cast<int32_t>(n);
}

// Byte i of a colour word.
inline int64_t ch(uint32_t w, int i) { return (w >> (8 * i)) & 0xFF; }

// ---- Coons ----

// Curves as stream indices from parameter 0 to 1.
constexpr int32_t kC1[4] = {0, 11, 10, 9}, kC2[4] = {3, 4, 5, 6}, kD1[4] = {0, 1, 2, 3}, kD2[4] = {9, 8, 7, 6};

// Evaluates the cubic at k / n by blending neighbouring control points into three, then weighting
// those by a², 2ab and b². At k = 0 and k = n the division is exact, so the curve hits its end
// points and curves sharing a corner agree there. n must not be 0.
void sampleCurve(const FixedPoint* dev, const int32_t idx[4], int32_t n, FixedPoint* out) {
  for (int32_t k = 0; k <= n; ++k) {
    const __int128 a = n - k, b = k;
    __int128 lx[3], ly[3];
    for (int q = 0; q < 3; ++q) {
      lx[q] = (a * dev[idx[q]].x + b * dev[idx[q + 1]].x) / n;
      ly[q] = (a * dev[idx[q]].y + b * dev[idx[q + 1]].y) / n;
    }
    const __int128 nn = static_cast<__int128>(n) * n;
    out[k].x = static_cast<Fixed26>((a * a * lx[0] + 2 * a * b * lx[1] + b * b * lx[2]) / nn);
    out[k].y = static_cast<Fixed26>((a * a * ly[0] + 2 * a * b * ly[1] + b * b * ly[2]) / nn);
  }
}

struct CoonsGrid {
  FixedPoint c1[257], c2[257], d1[257], d2[257];
};

// The corner colours a target paints: the colour words, or the space's gray.
const uint32_t* cornerWords(const MeshPatch& p, const Raster32&) { return p.bgra; }
// The raster argument only selects the overload. Gray words then go through the same bytewise
// interpolation as colour words.
const uint32_t* cornerWords(const MeshPatch& p, const Raster16&) { return p.gray; }

// Adds the surface ruled between C1 and C2 to the one ruled between D1 and D2, then subtracts the
// bilinear corner surface counted twice. For i = 0 the D and corner terms cancel, because the
// curves share their corners, and c1[j] is left exactly.
GridVertex coonsVertex(const uint32_t* words, int32_t i, int32_t n, int32_t j, int32_t m, const CoonsGrid& g) {
  // Row i along v (0..m), column j along u (0..n).
  // Every coordinate is below 2^44 and n, m at most 256: each of the four
  // terms stays below 2^60.
  const int64_t mi = m - i, nj = n - j, I = i, J = j, N = n, M = m;
  auto coord = [&](Fixed26 FixedPoint::*c) {
    const int64_t v = N * (mi * (g.c1[j].*c) + I * (g.c2[j].*c)) + M * (nj * (g.d1[i].*c) + J * (g.d2[i].*c)) -
                       mi * (nj * (g.c1[0].*c) + J * (g.c1[n].*c)) - I * (nj * (g.c2[0].*c) + J * (g.c2[n].*c));
    return static_cast<Fixed26>(v / (N * M));
  };
  GridVertex out;
  out.x = coord(&FixedPoint::x);
  out.y = coord(&FixedPoint::y);
  uint32_t colour = 0xFF000000u;
  // Word 0 belongs to i = 0, j = 0, word 1 to i = m, j = 0, word 2 to the opposite corner and word
  // 3 to i = 0, j = n. With n = 4, m = 2, i = j = 1 and bytes 0, 100, 100, 200 the result is (200
  // + 400) / 8 = 75.
  for (int b = 0; b < 3; ++b) {
    const int64_t v = ((m - i) * ((n - j) * ch(words[0], b) + j * ch(words[3], b)) +
                       i * ((n - j) * ch(words[1], b) + j * ch(words[2], b))) /
                      (int64_t(n) * m);
    colour |= static_cast<uint32_t>(v & 0xFF) << (8 * b);
  }
  out.colour = colour;
  return out;
}

template <class Target>
int32_t paintCoons(const GrowArray<MeshPatch>& patches, const Matrix& ctm, const int32_t origin[2],
                   const Raster8& mask, Target& target) {
  if (patches.empty() || target.pixels == nullptr) {
    shadepx::clear(target);
    return 0;
  }
  ColorScanConverter sc;
  GrowArray<GridVertex> rows;
  std::unique_ptr<CoonsGrid> grid(new (std::nothrow) CoonsGrid);
  if (!grid || !rows.reserve(2 * 257)) return 0;
  for (const MeshPatch& p : patches) {
    FixedPoint dev[12];
    bool usable = true;
    FixedRect hull;
    rectSetEmpty(hull);
    for (int i = 0; i < 12; ++i) {
      dev[i] = p.points[i];
      // Tested before and after mapping, so a huge shading coordinate cannot pass merely because
      // its mapped value lands in range.
      usable = usable && near(dev[i]);
      mapPoint(ctm, dev[i]);
      usable = usable && near(dev[i]);
      rectInclude(hull, dev[i].x, dev[i].y);
    }
    // A patch lies inside the hull of its control points.
    if (!usable || missesTarget(hull.x0, hull.y0, hull.x1, hull.y1, origin, target)) continue;
    auto span = [&](const int32_t idx[4]) {
      const FixedPoint* q[4] = {&p.points[idx[0]], &p.points[idx[1]], &p.points[idx[2]], &p.points[idx[3]]};
      return deviceSpan(ctm, q);
    };
    // Opposite curves must have the same number of samples, so the longer one decides. Spans of
    // 100 and 300 pixels need 7 and 19 steps, and n becomes 19.
    const int32_t su1 = steps(span(kC1), 16), su2 = steps(span(kC2), 16);
    const int32_t sv1 = steps(span(kD1), 8), sv2 = steps(span(kD2), 8);
    const int32_t n = su1 > su2 ? su1 : su2, m = sv1 > sv2 ? sv1 : sv2;
    // Besides dropping patches without extent in one direction, this keeps zero out of the
    // divisions in sampleCurve and coonsVertex.
    if (n == 0 || m == 0) continue;
    sampleCurve(dev, kC1, n, grid->c1);
    sampleCurve(dev, kC2, n, grid->c2);
    sampleCurve(dev, kD1, m, grid->d1);
    sampleCurve(dev, kD2, m, grid->d2);
    // A cell needs just two neighbouring grid rows, so two buffers of 257 vertices are enough;
    // they trade places after each row.
    GridVertex* prev = rows.data();
    GridVertex* cur = rows.data() + 257;
    const uint32_t* words = cornerWords(p, target);
    for (int32_t j = 0; j <= n; ++j) prev[j] = coonsVertex(words, 0, n, j, m, *grid);
    for (int32_t i = 1; i <= m; ++i) {
      for (int32_t j = 0; j <= n; ++j) cur[j] = coonsVertex(words, i, n, j, m, *grid);
      for (int32_t j = 1; j <= n; ++j) {
        const GridVertex* v[4] = {&prev[j - 1], &cur[j - 1], &cur[j], &prev[j]};
        fillCell(sc, origin, target, v);
      }
      std::swap(prev, cur);
    }
  }
  // The mask is applied once, after the last patch; doing it per patch would reduce earlier
  // patches again and again.
  target.applyMask(&mask, 0, 0);
  sc.release();
  return 1;
}

// ---- Tensor ----

FixedPoint tensorPoint(const MeshPatch& p, int32_t s, int32_t t) {
  Fixed26 x = 0, y = 0;
  // s and t index sixteenths of the parameter range, 0 to 16. The weights come from tables that
  // paintTensor builds before its first call here.
  for (int32_t k = 0; k < 16; ++k) {
    x = fixedWrapAdd(x, fixedMul(p.points[k].x, bernsteinProducts[k][s][t]));
    y = fixedWrapAdd(y, fixedMul(p.points[k].y, bernsteinProducts[k][s][t]));
  }
  return {x, y};
}

template <class Target>
int32_t paintTensor(const GrowArray<MeshPatch>& patches, const Matrix& ctm, const int32_t origin[2],
                    const Raster8& mask, Target& target) {
  if (patches.empty() || target.pixels == nullptr) {
    shadepx::clear(target);
    return 0;
  }
  buildBernsteinTables();
  ColorScanConverter sc;
  GridVertex grid[17][17];
  for (const MeshPatch& p : patches) {
    bool usable = true;
    FixedRect hull;
    rectSetEmpty(hull);
    // Stopping at the first unusable point leaves the hull incomplete, which does no harm because
    // the patch is then skipped before the hull is read.
    for (int i = 0; i < 16 && usable; ++i) {
      FixedPoint d = p.points[i];
      usable = near(d);
      mapPoint(ctm, d);
      usable = usable && near(d);
      rectInclude(hull, d.x, d.y);
    }
    if (!usable || missesTarget(hull.x0, hull.y0, hull.x1, hull.y1, origin, target)) continue;
    // Size is judged by the corners alone, so inner control points that bulge outwards do not
    // raise the step count.
    const FixedPoint* corners[4] = {&p.points[0], &p.points[3], &p.points[12], &p.points[15]};
    const __int128 s = deviceSpan(ctm, corners);
    if (s < (int64_t(6) << 26) || isRectPatch(p)) {
      GridVertex c[4];
      // Walks around the outline, pairing colour words 0 to 3 with points 0, 3, 15 and 12.
      // Ascending order would make the cell cross itself.
      const int place[4] = {0, 3, 15, 12};
      for (int i = 0; i < 4; ++i) {
        FixedPoint d = p.points[place[i]];
        mapPoint(ctm, d);
        c[i] = {cornerWords(p, target)[i] | 0xFF000000u, d.x, d.y};
      }
      const GridVertex* v[4] = {&c[0], &c[1], &c[2], &c[3]};
      fillCell(sc, origin, target, v);
      continue;
    }
    // 2^33 is 128 pixels in Fixed26. Below that the grid has 8 steps and takes every second table
    // entry; otherwise it has 16 and takes each one. shift is log2 of n, replacing the colour
    // divisions.
    const int32_t n = s < (int64_t(1) << 33) ? 8 : 16, shift = n == 8 ? 3 : 4, step = 16 / n;
    for (int32_t r = 0; r <= n; ++r)
      for (int32_t k = 0; k <= n; ++k) {
        FixedPoint d = tensorPoint(p, k * step, r * step);
        mapPoint(ctm, d);
        uint32_t colour = 0xFF000000u;
        for (int b = 0; b < 3; ++b) {
          const uint32_t* words = cornerWords(p, target);
          // Blends along k first, then along r, rounding down each time. With n = 8, k = 2 and end
          // bytes 0 and 255, e is 510 >> 3 = 63; if f is 127, then r = 4 gives 760 >> 3 = 95.
          const int64_t e = ((n - k) * ch(words[0], b) + k * ch(words[3], b)) >> shift;
          const int64_t f = ((n - k) * ch(words[1], b) + k * ch(words[2], b)) >> shift;
          colour |= static_cast<uint32_t>((((n - r) * e + r * f) >> shift) & 0xFF) << (8 * b);
        }
        grid[r][k] = {colour, d.x, d.y};
      }
    for (int32_t r = 0; r < n; ++r)
      for (int32_t k = 0; k < n; ++k) {
        const GridVertex* v[4] = {&grid[r][k], &grid[r + 1][k], &grid[r + 1][k + 1], &grid[r][k + 1]};
        fillCell(sc, origin, target, v);
      }
  }
  target.applyMask(&mask, 0, 0);
  sc.release();
  return 1;
}

}  // namespace

// The target type alone picks the corner words and the fill call inside the shared template, so
// RGBA and gray use the same geometry.
int32_t ShadingCoons::paintRgba(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster32& target) {
  return paintCoons(patches, ctm, origin, mask, target);
}

int32_t ShadingCoons::paintGray(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster16& target) {
  return paintCoons(patches, ctm, origin, mask, target);
}

int32_t ShadingTensor::paintRgba(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster32& target) {
  return paintTensor(patches, ctm, origin, mask, target);
}

int32_t ShadingTensor::paintGray(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster16& target) {
  return paintTensor(patches, ctm, origin, mask, target);
}

}  // namespace vex
