// ColorScanConverter: edges carrying colours, Gouraud fills.
#include <utility>

#include "raster/raster16.h"
#include "raster/raster32.h"
#include "raster/shade_converter_rows.h"

namespace vex {

namespace {

constexpr uint32_t kNoPoint = 0x80000000u;

inline int32_t channel(uint32_t c, int i) { return static_cast<int32_t>((c >> (8 * i)) & 0xFF); }

// Each byte: (c0 * w + c1 * (4096 - w)) >> 12.
uint32_t mixColours(uint32_t c0, uint32_t c1, int64_t w) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    const int64_t v = (channel(c0, i) * w + channel(c1, i) * (4096 - w)) >> 12;
    out |= static_cast<uint32_t>(v & 0xFF) << (8 * i);
  }
  return out;
}

// Each channel c0 + ((c1 - c0) * f >> 12) with f a 12-bit fraction, or, for
// the top clip's negative fraction q, c0 - ((c1 - c0) * q >> 12).
uint32_t stepColour(uint32_t c0, uint32_t c1, int64_t f, bool negate = false) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    const int64_t d = channel(c1, i) - channel(c0, i);
    const int64_t v = negate ? channel(c0, i) - ((d * f) >> 12) : channel(c0, i) + ((d * f) >> 12);
    out |= static_cast<uint32_t>(v & 0xFF) << (8 * i);
  }
  return out;
}

inline uint32_t luminance(uint32_t c) {
  return (306 * static_cast<uint32_t>(channel(c, 2)) + 601 * static_cast<uint32_t>(channel(c, 1)) +
          117 * static_cast<uint32_t>(channel(c, 0))) >>
         10;
}

// Alpha of a partly covered pixel: the coverage share of the colour's alpha
// added to what the pixel holds, up to the colour's alpha.
inline uint32_t raiseAlpha(uint32_t old, uint32_t add, uint32_t limit) {
  if (old == 0) return add;
  const uint32_t v = old + add;
  return v < limit ? v : limit;
}

}  // namespace

void ColorScanConverter::init() {
  startX = startY = currentX = currentY = static_cast<int32_t>(kNoPoint);
  rows = nullptr;
  rowsUsed = rowsAllocated = 0;
  originX = originY = 0;
}

void ColorScanConverter::dropAllRows() {
  widerows::freeRows(rows, rowsAllocated);
  rowsUsed = 0;
  dirtyLo_ = 1;
  dirtyHi_ = 0;
}

void ColorScanConverter::emptyDirtyRows() {
  if (rows != nullptr && dirtyLo_ <= dirtyHi_) widerows::emptyRows(rows + dirtyLo_, dirtyHi_ - dirtyLo_ + 1);
  dirtyLo_ = 1;
  dirtyHi_ = 0;
}

void ColorScanConverter::release() {
  emptyDirtyRows();
  rowsUsed = 0;
  originX = originY = 0;
  startX = startY = currentX = currentY = static_cast<int32_t>(kNoPoint);
  dropAllRows();
}

void ColorScanConverter::reset(int32_t ox, int32_t oy, int32_t rowCount) {
  emptyDirtyRows();
  startX = startY = currentX = currentY = static_cast<int32_t>(kNoPoint);
  rowsUsed = 0;
  originX = ox;
  originY = oy;
  if (rowCount <= 0) return;
  if (rowCount > (1 << 23) || !widerows::growRows(rows, rowsAllocated, rowCount)) {
    dropAllRows();
    return;
  }
  rowsUsed = rowCount;
}

void ColorScanConverter::moveTo(int32_t x, int32_t y, uint32_t colour) {
  startX = currentX = x;
  startY = currentY = y;
  startColour = currentColour = colour | 0xFF000000u;
}

bool ColorScanConverter::addSegment(WideScanRow<ColorCell>& row, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                    uint32_t c0, uint32_t c1) {
  return addCells(row, x0, y0, x1, y1, c0, c1, false);
}

bool ColorScanConverter::addCells(WideScanRow<ColorCell>& row, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                  uint32_t c0, uint32_t c1, bool reversed) {
  x0 = widerows::clampX(x0);
  x1 = widerows::clampX(x1);
  const int32_t index = rows != nullptr && &row >= rows && &row < rows + rowsAllocated
                            ? static_cast<int32_t>(&row - rows)
                            : 0;
  if (dirtyLo_ > dirtyHi_) {
    dirtyLo_ = dirtyHi_ = index;
  } else {
    if (index < dirtyLo_) dirtyLo_ = index;
    if (index > dirtyHi_) dirtyHi_ = index;
  }
  // A row that gets cells after a fill prepared it must be sorted again.
  row.prepared = 0;
  const int64_t dy = static_cast<int64_t>(y1) - y0;
  bool ok = true;
  scancells::walkSegment(x0, y0, x1, y1, [&](int32_t column, int32_t cover, int32_t area, int kind, int32_t yEnd) {
    uint32_t colour;
    if (kind == scancells::kInsideColumn) {
      colour = 0;
      for (int i = 0; i < 4; ++i) colour |= static_cast<uint32_t>((channel(c0, i) + channel(c1, i)) >> 1) << (8 * i);
    } else if (kind == scancells::kAtBorder) {
      colour = mixColours(c0, c1, dy != 0 ? (4096 * (static_cast<int64_t>(y1) - yEnd)) / dy : 0);
    } else {
      colour = c1;
    }
    if (reversed) {
      cover = -cover;
      area = -area;
    }
    if (ok) ok = row.append(ColorCell{column, cover, area, colour});
  });
  return ok;
}

void ColorScanConverter::lineTo(int32_t xAbs, int32_t yAbs, uint32_t colour) {
  int64_t x1 = static_cast<int64_t>(xAbs) - originX, y1 = static_cast<int64_t>(yAbs) - originY;
  int64_t x0 = currentX, y0 = currentY;
  uint32_t c0 = currentColour, c1 = colour;
  const bool hadPoint = !(currentX == static_cast<int32_t>(kNoPoint) && currentY == static_cast<int32_t>(kNoPoint));
  currentX = widerows::clampX(x1);
  currentY = static_cast<int32_t>(y1 < INT32_MIN / 2 ? INT32_MIN / 2 : (y1 > INT32_MAX / 2 ? INT32_MAX / 2 : y1));
  currentColour = colour;
  if (!hadPoint || y1 == y0 || rows == nullptr || rowsUsed <= 0) return;
  // Every edge is cut from its upper end and an upward edge stores its cells
  // negated: an edge shared by two triangles (drawn once each way) then
  // leaves exactly complementary cells, and the two fills add up to the
  // colour's full alpha instead of leaving a faint seam.
  const bool reversed = y1 < y0;
  if (reversed) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    std::swap(c0, c1);
  }
  const int64_t p = static_cast<int64_t>(rowsUsed) * 128 - 1;
  // Top clip at y = 0 with a 12-bit fraction.
  if (y1 < 0) {
    if (y0 < 0) return;
    const int64_t q = (y0 * 4096) / (y1 - y0);
    c1 = stepColour(c0, c1, q, true);
    x1 = x0 - ((q * (x1 - x0)) >> 12);
    y1 = 0;
  } else if (y0 < 0) {
    const int64_t q = (y0 * 4096) / (y1 - y0);
    c0 = stepColour(c0, c1, q, true);
    x0 = x0 - ((q * (x1 - x0)) >> 12);
    y0 = 0;
  }
  // Bottom clip at the last sub-row P.
  if (y1 > p) {
    if (y0 >= p) return;
    const int64_t f = ((p - y0) * 4096) / (y1 - y0);
    c1 = stepColour(c0, c1, f);
    x1 = x0 + ((f * (x1 - x0)) >> 12);
    y1 = p;
  } else if (y0 > p) {
    const int64_t f = ((p - y0) * 4096) / (y1 - y0);
    c0 = stepColour(c0, c1, f);
    x0 = x0 + ((f * (x1 - x0)) >> 12);
    y0 = p;
  }
  if (y0 == y1) return;
  x0 = widerows::clampX(x0);
  x1 = widerows::clampX(x1);
  const int32_t r0 = static_cast<int32_t>(y0 >> 7), r1 = static_cast<int32_t>(y1 >> 7);
  if (r0 == r1) {
    if (!addCells(rows[r0], static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                  static_cast<int32_t>(y1), c0, c1, reversed))
      dropAllRows();
    return;
  }
  // Split at every row border; x carries 8 extra fraction bits, the colours
  // are computed afresh from the start at each border.
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const bool down = dy > 0;
  int64_t b = down ? (y0 & ~static_cast<int64_t>(127)) + 128 : (y0 & ~static_cast<int64_t>(127));
  int64_t n = ((b - y0) * dx * 256) / dy;
  const int64_t step = (dx * 32768) / (down ? dy : -dy);
  int64_t px = x0, py = y0;
  uint32_t pc = c0;
  for (int32_t r = r0; down ? r < r1 : r > r1; r += down ? 1 : -1) {
    const int64_t bx = x0 + (n >> 8);
    const uint32_t bc = stepColour(c0, c1, ((b - y0) * 4096) / dy);
    if (rows == nullptr) return;
    if (!addCells(rows[r], static_cast<int32_t>(px), static_cast<int32_t>(py), static_cast<int32_t>(bx),
                  static_cast<int32_t>(b), pc, bc, reversed)) {
      dropAllRows();
      return;
    }
    px = bx;
    py = b;
    pc = bc;
    b += down ? 128 : -128;
    n += step;
  }
  if (rows != nullptr && !addCells(rows[r1], static_cast<int32_t>(px), static_cast<int32_t>(py),
                                   static_cast<int32_t>(x1), static_cast<int32_t>(y1), pc, c1, reversed))
    dropAllRows();
}

void ColorScanConverter::prepareRow(WideScanRow<ColorCell>& row) {
  widerows::prepare(row, [](ColorCell& into, const ColorCell& c) { into.colour = c.colour; });
}

namespace {

// The Gouraud row walk for both targets: Gray writes one luminance byte and
// the alpha in byte 1, else the three colour bytes and the alpha in byte 3.
template <bool Gray>
void fillGouraud(ColorScanConverter& sc, Raster& target, int32_t firstRow, int32_t endRow) {
  const int bpp = Gray ? 2 : 4, alphaAt = Gray ? 1 : 3;
  widerows::forTargetRows(
      sc.rows, sc.rowsUsed, target, bpp, firstRow, endRow, ColorScanConverter::prepareRow,
      [&](WideScanRow<ColorCell>& row, uint8_t* line, int32_t) {
        widerows::walk(
            row, target.width,
            [&](int64_t pos, int64_t m, int64_t d, const ColorCell& a, const ColorCell& b) {
              const int64_t k = widerows::abs64(d);
              if (k <= 2) return;
              const int64_t span = static_cast<int64_t>(b.column) - a.column - 1;
              if (span <= 0) return;
              const int64_t la = luminance(a.colour), lb = luminance(b.colour);
              for (int64_t i = pos; i < m; ++i) {
                const int64_t w = (1024 * (b.column - i)) / span;  // weight of the previous cell
                uint8_t* px = line + bpp * i;
                if (Gray)
                  px[0] = static_cast<uint8_t>((w * la + (1024 - w) * lb) >> 10);
                else
                  for (int ch = 0; ch < 3; ++ch)
                    px[ch] =
                        static_cast<uint8_t>((channel(b.colour, ch) * (1024 - w) + channel(a.colour, ch) * w) >> 10);
                const uint32_t dAlpha =
                    static_cast<uint32_t>((channel(b.colour, 3) * (1024 - w) + channel(a.colour, 3) * w) >> 10);
                // Colour bytes are replaced; partial coverage adds up in the alpha.
                if (k >= 127)
                  px[alphaAt] = static_cast<uint8_t>(dAlpha);
                else
                  px[alphaAt] = static_cast<uint8_t>(raiseAlpha(px[alphaAt], static_cast<uint32_t>((k * dAlpha) >> 7),
                                                                px[alphaAt] == 0 ? 255 : dAlpha));
              }
            },
            [&](int64_t x, int64_t v, const ColorCell& c, int64_t) {
              const int64_t k = widerows::abs64(v);
              uint8_t* px = line + bpp * x;
              const uint32_t q = c.colour >> 24;
              const uint32_t old = px[alphaAt];
              if (Gray)
                px[0] = static_cast<uint8_t>(luminance(c.colour));
              else
                std::memcpy(px, &c.colour, 3);
              if (k >= 0x8000) {
                px[alphaAt] = static_cast<uint8_t>(q);
                return;
              }
              // Rounded: the complementary coverages of two fills sharing an
              // edge add up to the colour's alpha.
              const uint32_t add = static_cast<uint32_t>((k * q + 0x4000) >> 15);
              px[alphaAt] = static_cast<uint8_t>(raiseAlpha(old, add, q));
            });
      });
}

}  // namespace

void ColorScanConverter::fillRgba(Raster32& target, int32_t firstRow, int32_t endRow) {
  fillGouraud<false>(*this, target, firstRow, endRow);
}

void ColorScanConverter::fillGray(Raster16& target, int32_t firstRow, int32_t endRow) {
  fillGouraud<true>(*this, target, firstRow, endRow);
}

template struct WideScanRow<ColorCell>;

}  // namespace vex
