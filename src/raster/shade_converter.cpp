// ShadeScanConverter: edges carrying a shade index; fills from colour and
// gray tables and into shade masks.
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "raster/raster8.h"
#include "raster/shade_converter_rows.h"

namespace vex {

namespace {

// Builds rows of cells that carry a shade beside cover and area, and paints from them. After reset
// has set up the rows, moveTo and lineTo feed contours in 1/128 pixel; lineTo clips a line in y,
// cuts it at the row borders and has addSegment append the cells. The fills prepare each row
// before walking it, blend shades between neighbouring cells and look them up in a table or write
// them to a mask. When cells cannot be stored the rows are dropped as a whole, and later lines add
// nothing until a reset succeeds.
constexpr int32_t kNoPoint = INT32_MIN;

inline int32_t clampY(int64_t y) {
  // Half the int32_t range, so a stored y is never kNoPoint and the end of a far-off line is not
  // taken for a missing current point.
  return static_cast<int32_t>(y < INT32_MIN / 2 ? INT32_MIN / 2 : (y > INT32_MAX / 2 ? INT32_MAX / 2 : y));
}

// Stepped shade along a span [pos, e): vstart + ((j * step) >> 20), one
// division per span.
template <class Put>
void stepSpan(int64_t pos, int64_t e, int64_t vStart, int64_t vEnd, Put put) {
  // Also guards the division. Start 0 and end 100 over 4 pixels give steps of 25 and shades 0, 25,
  // 50, 75; the end value belongs to column e, which is not put.
  if (e <= pos) return;
  const int64_t step = ((vEnd - vStart) * (int64_t(1) << 20)) / (e - pos);
  for (int64_t j = 0; pos + j < e; ++j) put(pos + j, widerows::clampShade(vStart + ((j * step) >> 20)));
}

// Start value of a span: the previous cell's shade, or, when that cell lies
// left of column 0, the shade interpolated at column 0.
inline int64_t spanStart(const ShadeCell& a, const ShadeCell& b) {
  if (a.column >= 0 || b.column == a.column) return a.shade;
  // Line through both cells taken at x = 0: a at column -10 with shade 0 and b at column 10 with
  // shade 100 start the span at 0 + (-10 * -100) / 20 = 50. Equal columns have returned above, so
  // the divisor is not zero.
  return a.shade + (static_cast<int64_t>(a.column) * (a.shade - b.shade)) / (b.column - a.column);
}

}  // namespace

void ShadeScanConverter::init() {
  // Overwrites rows without freeing it, so it suits a new converter; one that holds rows has to be
  // released first.
  startX = startY = currentX = currentY = kNoPoint;
  startShade = currentShade = 0;
  rows = nullptr;
  rowsUsed = rowsAllocated = 0;
  originX = originY = 0;
}

void ShadeScanConverter::dropAllRows() {
  widerows::freeRows(rows, rowsAllocated);
  rowsUsed = 0;
}

void ShadeScanConverter::clear() {
  widerows::emptyRows(rows, rowsUsed);
  rowsUsed = 0;
  originX = originY = 0;
  startX = startY = currentX = currentY = kNoPoint;
}

void ShadeScanConverter::release() {
  clear();
  dropAllRows();
}

void ShadeScanConverter::reset(int32_t ox, int32_t oy, int32_t rowCount) {
  if (rowCount <= 0) {
    clear();
    return;
  }
  originX = ox;
  originY = oy;
  // 2^23 rows are 2^30 sub-units, which keeps row borders in 32 bits and matches the limit in
  // clampY.
  if (rowCount > (1 << 23) || !widerows::growRows(rows, rowsAllocated, rowCount)) {
    dropAllRows();
    return;
  }
  rowsUsed = rowCount;
}

void ShadeScanConverter::moveTo(int32_t x, int32_t y, int32_t shade) {
  startX = currentX = x;
  startY = currentY = y;
  startShade = currentShade = widerows::clampShade(shade);
}

bool ShadeScanConverter::addSegment(WideScanRow<ShadeCell>& row, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                    int32_t s0, int32_t s1) {
  x0 = widerows::clampX(x0);
  x1 = widerows::clampX(x1);
  const int64_t dy = static_cast<int64_t>(y1) - y0;
  bool ok = true;
  scancells::walkSegment(x0, y0, x1, y1, [&](int32_t column, int32_t cover, int32_t area, int kind, int32_t yEnd) {
    // A cell ending at a column border gets the line's shade at that height: s0 = 0, s1 = 100, y
    // from 0 to 128 and yEnd = 32 give 0 + 3200 / 128 = 25. A piece within one column takes the
    // mean of both ends, a last piece s1.
    int64_t shade;
    if (kind == scancells::kInsideColumn)
      shade = (static_cast<int64_t>(s0) + s1) >> 1;
    else if (kind == scancells::kAtBorder && dy != 0)
      shade = ((y1 - static_cast<int64_t>(yEnd)) * s0) / dy + ((yEnd - static_cast<int64_t>(y0)) * s1) / dy;
    else
      shade = s1;
    if (ok) ok = row.append(ShadeCell{column, cover, area, widerows::clampShade(shade)});
  });
  return ok;
}

void ShadeScanConverter::lineTo(int32_t xAbs, int32_t yAbs, int32_t shadeIn) {
  const int32_t shade = widerows::clampShade(shadeIn);
  int64_t xe = static_cast<int64_t>(xAbs) - originX, ye = static_cast<int64_t>(yAbs) - originY;
  int64_t xs = currentX, ys = currentY;
  int64_t ss = currentShade, se = shade;
  // Has to be read before the fields are overwritten. They are updated ahead of every return
  // below, so the next line starts at the right point even if this one yields no cells.
  const bool hadPoint = !(currentX == kNoPoint && currentY == kNoPoint);
  currentX = widerows::clampX(xe);
  currentY = clampY(ye);
  currentShade = shade;
  if (!hadPoint || ye == ys || rows == nullptr || rowsUsed <= 0) return;
  // Last sub-unit inside the rows: with 10 rows yMax is 1279 and 1279 >> 7 is row 9, while 1280
  // would index row 10.
  const int64_t yMax = static_cast<int64_t>(rowsUsed) * 128 - 1;
  // Clip at y = 0 and y = yMax; the shade is cut with the same fraction.
  if (ys < 0 && ye < 0) return;
  if (ye < 0) {
    xe = xs - ((xe - xs) * ys) / (ye - ys);
    se = ss + ((se - ss) * (0 - ys)) / (ye - ys);
    ye = 0;
  } else if (ys < 0) {
    // The cut end is worked out from the old ys, which is set to 0 only afterwards. From (0, -128)
    // to (256, 128) with shades 0 to 100 the line now starts at x = 256 - 128 = 128 with shade 50.
    xs = xe - ((xe - xs) * ye) / (ye - ys);
    ss = ss + ((se - ss) * (0 - ys)) / (ye - ys);
    ys = 0;
  }
  if (ye > yMax) {
    if (ys >= yMax) return;
    xe = xs + ((yMax - ys) * (xe - xs)) / (ye - ys);
    se = ss + ((se - ss) * (yMax - ys)) / (ye - ys);
    ye = yMax;
  } else if (ys > yMax) {
    xs = xe + ((yMax - ye) * (xe - xs)) / (ye - ys);
    ss = ss + ((se - ss) * (ys - yMax)) / (ys - ye);
    ys = yMax;
  }
  if (ys == ye) return;
  xs = widerows::clampX(xs);
  xe = widerows::clampX(xe);
  const int32_t r0 = static_cast<int32_t>(ys >> 7), r1 = static_cast<int32_t>(ye >> 7);
  const int64_t dy = ye - ys;
  const bool down = dy > 0;
  int64_t b = down ? (ys & ~static_cast<int64_t>(127)) + 128 : (ys & ~static_cast<int64_t>(127));
  int64_t px = xs, ps = ss, py = ys;
  for (int32_t r = r0; down ? r < r1 : r > r1; r += down ? 1 : -1) {
    // x and shade at the border, computed afresh from the two end points.
    const int64_t bx = ((b - ys) * xe) / dy + (xs * (ye - b)) / dy;
    const int64_t bs = ((ye - b) * ss) / dy + ((b - ys) * se) / dy;
    if (rows == nullptr ||
        !addSegment(rows[r], static_cast<int32_t>(px), static_cast<int32_t>(py), static_cast<int32_t>(bx),
                    static_cast<int32_t>(b), static_cast<int32_t>(ps), static_cast<int32_t>(bs))) {
      // A shape missing some cells would have windings that no longer close and would smear along
      // its rows, so nothing is kept.
      dropAllRows();
      return;
    }
    px = bx;
    py = b;
    ps = bs;
    b += down ? 128 : -128;
  }
  if (rows != nullptr &&
      !addSegment(rows[r1], static_cast<int32_t>(px), static_cast<int32_t>(py), static_cast<int32_t>(xe),
                  static_cast<int32_t>(ye), static_cast<int32_t>(ps), static_cast<int32_t>(se)))
    dropAllRows();
}

void ShadeScanConverter::prepareRow(WideScanRow<ShadeCell>& row) {
  widerows::prepare(row, [](ShadeCell& into, const ShadeCell& c) { into.shade = c.shade; });
}

void ShadeScanConverter::fillRgbaFromTable(Raster32& target, const uint32_t table[256]) {
  if (table == nullptr) return;
  widerows::forTargetRows(
      rows, rowsUsed, target, 4, 0, INT32_MAX, prepareRow, [&](WideScanRow<ShadeCell>& row, uint8_t* line, int32_t) {
        widerows::walk(
            row, target.width,
            [&](int64_t pos, int64_t m, int64_t d, const ShadeCell& a, const ShadeCell& b) {
              // Spans of coverage below 2/128 change nothing visible.
              if (widerows::abs64(d) < 2) return;
              // Number of columns strictly between the two cells; it divides the weights, which
              // add up to it. Cells at columns 2 and 7 with shades 0 and 80 give 0, 20, 40, 60 at
              // columns 3 to 6.
              const int64_t span = static_cast<int64_t>(b.column) - a.column - 1;
              if (span <= 0) return;
              for (int64_t i = pos; i < m; ++i) {
                const int64_t idx = ((b.column - i) * a.shade + (i - a.column - 1) * b.shade) / span;
                std::memcpy(line + 4 * i, &table[widerows::clampShade(idx)], 4);
              }
            },
            [&](int64_t x, int64_t v, const ShadeCell& c, int64_t) {
              const int64_t k = widerows::abs64(v) * 255;
              uint8_t* px = line + 4 * x;
              const uint32_t entry = table[widerows::clampShade(c.shade)];
              if (k >= 0x7F0000) {
                std::memcpy(px, &entry, 4);
              } else if (k > 0x7FFF) {
                const uint32_t add = static_cast<uint32_t>(k >> 15);
                const uint32_t old = px[3];
                // Only the three colour bytes are replaced; the alpha is raised and stops at 255.
                // Two shapes covering half the pixel each leave 127 + 127 = 254.
                std::memcpy(px, &entry, 3);
                px[3] = static_cast<uint8_t>(old == 0 ? add : (old + add > 255 ? 255 : old + add));
              }
            });
      });
}

void ShadeScanConverter::fillGrayFromTable(Raster16& target, const uint8_t table[256]) {
  if (table == nullptr) return;
  // The rule of fillRgbaFromTable on gray and alpha pairs: covered spans take
  // the table's gray opaquely, edge pixels take its gray and raise their
  // alpha by the coverage, so polygons sharing an edge (the sectors of a
  // fan) add up to full alpha instead of letting the background through.
  widerows::forTargetRows(
      rows, rowsUsed, target, 2, 0, INT32_MAX, prepareRow, [&](WideScanRow<ShadeCell>& row, uint8_t* line, int32_t) {
        widerows::walk(
            row, target.width,
            [&](int64_t pos, int64_t m, int64_t d, const ShadeCell& a, const ShadeCell& b) {
              if (widerows::abs64(d) < 2) return;
              stepSpan(pos, m, spanStart(a, b), b.shade, [&](int64_t x, int32_t s) {
                line[2 * x] = table[s];
                line[2 * x + 1] = 255;
              });
            },
            [&](int64_t x, int64_t v, const ShadeCell& c, int64_t) {
              const int64_t k = widerows::abs64(v) * 255;
              uint8_t* px = line + 2 * x;
              const uint8_t g = table[widerows::clampShade(c.shade)];
              if (k >= 0x7F0000) {
                px[0] = g;
                px[1] = 255;
              } else if (k > 0x7FFF) {
                const uint32_t add = static_cast<uint32_t>(k >> 15);
                const uint32_t old = px[1];
                px[0] = g;
                px[1] = static_cast<uint8_t>(old == 0 ? add : (old + add > 255 ? 255 : old + add));
              }
            });
      });
}

void ShadeScanConverter::fillShadeMask(Raster8& mask, const Raster8* limit) {
  // A limit of another size is read only where it has pixels.
  const bool useLimit = limit != nullptr && limit->pixels != nullptr;
  widerows::forTargetRows(rows, rowsUsed, mask, 1, 0, INT32_MAX, prepareRow,
                          [&](WideScanRow<ShadeCell>& row, uint8_t* line, int32_t y) {
                            // Below the limit's last row lim is null and put then caps every value
                            // to 0, so nothing is written there; the same holds right of its last
                            // column.
                            const uint8_t* lim = useLimit && y < limit->height ? limit->rowAt(y) : nullptr;
                            const int64_t limW = useLimit ? limit->width : 0;
                            auto put = [&](int64_t x, int64_t value) {
                              if (useLimit) {
                                const int64_t l = (lim != nullptr && x < limW) ? lim[x] : 0;
                                if (value > l) value = l;
                              }
                              if (line[x] < value) line[x] = static_cast<uint8_t>(value);
                            };
                            widerows::walk(
                                row, mask.width,
                                [&](int64_t pos, int64_t m, int64_t d, const ShadeCell& a, const ShadeCell& b) {
                                  const int64_t k = widerows::abs64(d);
                                  if (k <= 1) return;
                                  // Partly covered spans scale the shade by k / 128: s = 200 and k
                                  // = 64 give 25600 >> 8 = 100.
                                  stepSpan(pos, m, spanStart(a, b), b.shade,
                                           [&](int64_t x, int32_t s) { put(x, k >= 127 ? s : (s * 2 * k) >> 8); });
                                },
                                [&](int64_t x, int64_t, const ShadeCell& c, int64_t) { put(x, c.shade); });
                          });
}

template struct WideScanRow<ShadeCell>;

}  // namespace vex
