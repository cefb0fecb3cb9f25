// Scan converter outputs: coverage masks, coloured and gray span fills and
// the raster fill. Each walks the rows, prepares each row once, sums the cells
// from left to right (d: winding in sub-scanlines before the cell; an edge
// pixel's value v = d * 256 + area, 0x8000 one full pixel) and writes spans
// and edge pixels through a small writer policy.
#include <cstring>

#include "raster/raster16.h"
#include "raster/raster32.h"
#include "raster/raster8.h"
#include "raster/scan_converter.h"
#include "raster/scan_converter_cells.h"

namespace vex {

namespace {

// Turns a converter's cell rows into pixels. The public methods at the end check the target and
// choose a writer, then renderMask, fillColor, fillGray or a loop of their own pairs each
// converter row with a target row and hands both to walkRow. walkRow clips to the target width,
// keeps the winding and calls the writer's span and edge in ascending x; the writers do no bounds
// checks themselves, and their row pointers must be set before each walk. The winding they receive
// excludes the current cell, whose cover is added after its edge call.
inline int64_t abs64(int64_t v) { return v < 0 ? -v : v; }
inline int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }

// Coverage state of the walk before a cell: the running winding d and, for
// even-odd, its parity after folding into -127..127.
struct Winding {
  int64_t d = 0;
  bool odd = false;

  // Span coverage in 1/128 (0..128; nonzero clamps, even-odd folds).
  int64_t spanNonZero() const { return min64(abs64(d), 128); }
  // When odd, a whole turn has been folded away and coverage counts down from 128. Covers 128 and
  // then 64 give d = 0, odd, coverage 128, and then d = 64, still odd, coverage 64.
  int64_t spanEvenOdd() const { return odd ? 128 - abs64(d) : abs64(d); }
  // Edge coverage in 1/32768 (0..0x8000).
  static int64_t edgeNonZero(int64_t v) { return min64(abs64(v), 0x8000); }
  int64_t edgeEvenOdd(int64_t v) const {
    // The area term can carry |v| past 0x8000 even though d is folded, so k may drop below zero
    // when odd; both ends are clamped. With odd set, d = 0 and area 8192, k is 32768 - 8192 =
    // 24576, three quarters of a pixel.
    const int64_t k = odd ? 0x8000 - abs64(v) : abs64(v);
    return k < 0 ? 0 : min64(k, 0x8000);
  }
  // Adds a cell's cover; even-odd folds d back into -127..127, flipping the
  // parity once per step of 128.
  void add(int32_t cover, bool evenOdd) {
    d += cover;
    if (!evenOdd) return;
    if (d > 127) {
      // An even number of steps leaves the parity alone: d = 300 gives 2 steps and d = 44.
      const int64_t steps = d / 128;  // brings d into 0..127
      d -= steps * 128;
      if (steps & 1) odd = !odd;
    } else if (d < -127) {
      const int64_t steps = -d / 128;  // brings d into -127..0
      d += steps * 128;
      if (steps & 1) odd = !odd;
    }
  }
};

// The seam rule: an edge pixel takes the span value of the run to its left
// when the winding changes sign across the cell, or when the cell adds no
// cover inside a well covered run. Abutting shapes then leave no light seam.
inline bool seamApplies(int64_t d, int32_t h) {
  const int64_t after = d + h;
  if (d > 0 && after < 0) return true;
  if (d < 0 && after > 0) return true;
  return abs64(d) >= 4 && h == 0;
}

// Walks one prepared row. Target column of converter column c is xOrigin + c;
// spans [pos, m) and edge pixels at X inside [0, width) go to the writer.
// Returns the first column not written.
template <class W>
int64_t walkRow(ScanRow& row, int64_t xOrigin, int32_t width, bool evenOdd, W& w) {
  // The loop needs ascending columns, one cell each; with unsorted cells pos would step back over
  // pixels already written.
  if (!row.prepared) ScanConverter::prepareRow(row);
  int64_t pos = xOrigin > 0 ? xOrigin : 0;
  if (pos >= width) return width;
  Winding wd;
  for (int32_t i = 0; i < row.count; ++i) {
    const ScanCell& c = row.cells[i];
    // Cells left of the target give a negative X and draw nothing, yet they stay in the loop
    // because their cover sets the winding at column 0.
    const int64_t X = xOrigin + c.column;
    const int64_t m = min64(width, X);
    if (m > pos) w.span(pos, m, wd);
    if (X < width && m >= 0) w.edge(X, wd, c);
    // The edge pixel is done, so the next span starts after it. With width 10, origin 0 and cells
    // at columns 2 and 5, the writer gets span [0, 2), edge 2, span [3, 5), edge 5, and 6 is
    // returned.
    pos = m < 0 ? 0 : m + 1;
    if (pos >= width) break;
    // Added last: within its own column a cell counts through its area, and only pixels further
    // right see its full cover.
    wd.add(c.cover, evenOdd);
  }
  // No span is sent for the pixels after the last cell; a caller that wants them cleared does so
  // from the returned column on.
  return pos < width ? pos : width;
}

// Both terms share one scale, since d = 128 gives 0x8000. A vertical edge through the middle of a
// column with cover 128 has area (256 - 128) * 128 = 0x4000, half a pixel.
inline int64_t edgeValue(const Winding& wd, const ScanCell& c) { return wd.d * 256 + c.area; }

// ---- masks ----

inline uint8_t maskFromSpan(int64_t k) { return k >= 128 ? 255 : static_cast<uint8_t>((k * 255) >> 7); }
inline uint8_t maskFromEdge(int64_t k) { return k > 0x7FFF ? 255 : static_cast<uint8_t>((k * 255) >> 15); }

// Overwrites every pixel it is handed, zeros included. The callers clear only after the last cell,
// so the spans at d = 0 are what erases old bytes between shapes.
struct MaskNonZero {
  uint8_t* row;
  bool seam;
  void span(int64_t a, int64_t b, const Winding& wd) {
    std::memset(row + a, maskFromSpan(abs64(wd.d)), static_cast<size_t>(b - a));
  }
  void edge(int64_t x, const Winding& wd, const ScanCell& c) {
    if (seam && seamApplies(wd.d, c.cover))
      row[x] = maskFromSpan(abs64(wd.d));
    else
      row[x] = maskFromEdge(abs64(edgeValue(wd, c)));
  }
};

// Has to be walked with evenOdd set, because only the folding in Winding::add keeps d small and
// odd up to date.
struct MaskEvenOdd {
  uint8_t* row;
  void span(int64_t a, int64_t b, const Winding& wd) {
    std::memset(row + a, maskFromSpan(wd.spanEvenOdd()), static_cast<size_t>(b - a));
  }
  void edge(int64_t x, const Winding& wd, const ScanCell& c) {
    row[x] = maskFromEdge(wd.edgeEvenOdd(edgeValue(wd, c)));
  }
};

// Nonzero coverage scaled by a constant alpha. alpha must be at most 255, or the byte casts would
// wrap; renderMaskAlpha caps it.
struct MaskAlpha {
  uint8_t* row;
  uint32_t alpha;
  void span(int64_t a, int64_t b, const Winding& wd) {
    const int64_t k = abs64(wd.d);
    const uint8_t v = k < 128 ? static_cast<uint8_t>((alpha * k) >> 7) : static_cast<uint8_t>(alpha);
    std::memset(row + a, v, static_cast<size_t>(b - a));
  }
  void edge(int64_t x, const Winding& wd, const ScanCell& c) {
    const int64_t k = abs64(edgeValue(wd, c));
    row[x] = k < 0x8000 ? static_cast<uint8_t>((alpha * k) >> 15) : static_cast<uint8_t>(alpha);
  }
};

struct MaskUnion {
  uint8_t* row;
  void span(int64_t a, int64_t b, const Winding& wd) {
    const int64_t k = abs64(wd.d);
    if (k <= 2) return;
    if (k >= 128) {
      std::memset(row + a, 255, static_cast<size_t>(b - a));
      return;
    }
    const uint8_t v = static_cast<uint8_t>((k * 255) >> 7);
    for (int64_t x = a; x < b; ++x)
      if (row[x] < v) row[x] = v;
  }
  void edge(int64_t x, const Winding& wd, const ScanCell& c) {
    const uint8_t v = maskFromEdge(abs64(edgeValue(wd, c)));
    // Takes the larger of the two values rather than their sum, so drawing the same shape twice
    // leaves the mask as it was after the first time.
    if (row[x] < v) row[x] = v;
  }
};

// Rows 0 .. min(rows, height) - 1 rewritten up to the stride (unless the
// writer only raises bytes), rows beyond the converter's cleared.
template <class Make>
void renderMask(ScanConverter& sc, Raster8& mask, bool evenOdd, bool rewrite, Make make) {
  if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0 || mask.stride < mask.width) return;
  const int32_t used = sc.rows != nullptr ? sc.rowsUsed : 0;
  const int32_t n = used < mask.height ? used : mask.height;
  const int32_t rowBytes = mask.stride;
  if (n <= 0) {
    // Nothing was drawn: a rewriting mask is all zero.
    if (rewrite)
      for (int32_t y = 0; y < mask.height; ++y) std::memset(mask.rowAt(y), 0, static_cast<size_t>(rowBytes));
    return;
  }
  for (int32_t y = 0; y < n; ++y) {
    uint8_t* row = mask.rowAt(y);
    auto w = make(row);
    const int64_t end = walkRow(sc.rows[y], 0, mask.width, evenOdd, w);
    if (rewrite && end < rowBytes) std::memset(row + end, 0, static_cast<size_t>(rowBytes - end));
  }
  if (rewrite)
    for (int32_t y = n; y < mask.height; ++y) std::memset(mask.rowAt(y), 0, static_cast<size_t>(rowBytes));
}

// ---- colour fills ----

inline void setAlpha(uint8_t px[4], uint32_t colour, uint32_t alpha) {
  std::memcpy(px, &colour, 4);
  px[3] = static_cast<uint8_t>(alpha);
}

// Stores the colour copy into an empty pixel, blends it into any other.
inline void putEdge(uint8_t* dst, const uint8_t src[4], const BlendState* blend) {
  if (dst[3] == 0)
    std::memcpy(dst, src, 4);
  else
    blend->pixel(dst, src, dst);
}

// EvenOdd selects the coverage formulas and must match the flag given to walkRow. Direct makes
// spans replace what the row holds, or composite over the knockout base, while edge pixels go
// through putEdge in both modes.
template <bool EvenOdd, bool Direct>
struct ColorWriter {
  uint8_t* row;
  const uint8_t* baseRow;  // direct fills over a knockout base, else null
  const BlendState* blend;
  uint32_t colour;
  uint32_t alpha;  // the colour's alpha A
  bool seam;       // nonzero blended fill with exactEdges clear

  void span(int64_t a, int64_t b, const Winding& wd) {
    const int64_t p = (EvenOdd ? wd.spanEvenOdd() : wd.spanNonZero()) * alpha;
    if (p < 384) return;  // alpha below 3
    uint8_t px[4];
    setAlpha(px, colour, static_cast<uint32_t>(p >> 7));
    // The base row's pixels go in where the blended branch passes the row itself, so the span's
    // backdrop is the base and not what the row holds.
    if (Direct && baseRow != nullptr) {
      blend->rowColor(row + 4 * a, px, baseRow + 4 * a, static_cast<int32_t>(b - a));
    } else if (Direct) {
      uint32_t word;
      std::memcpy(&word, px, 4);
      for (int64_t x = a; x < b; ++x) std::memcpy(row + 4 * x, &word, 4);
    } else {
      blend->rowColor(row + 4 * a, px, row + 4 * a, static_cast<int32_t>(b - a));
    }
  }
  void edge(int64_t x, const Winding& wd, const ScanCell& c) {
    const int64_t v = edgeValue(wd, c);
    // The blended formulas first cut v to 0..256 and so lose faint edges that the direct nonzero
    // one keeps: v = 200 with alpha 255 gives 1 * 255 >> 8 = 0, but 200 * 255 >> 15 = 1 when
    // direct.
    uint32_t a;
    if (EvenOdd)
      a = static_cast<uint32_t>(((wd.edgeEvenOdd(v) >> 7) * alpha) >> 8);
    else if (Direct)
      a = static_cast<uint32_t>((Winding::edgeNonZero(v) * alpha) >> 15);
    else if (seam && seamApplies(wd.d, c.cover))
      a = static_cast<uint32_t>((wd.spanNonZero() * alpha) >> 7);
    else
      a = static_cast<uint32_t>(((Winding::edgeNonZero(v) >> 7) * alpha) >> 8);
    // putEdge would otherwise store colour bytes with alpha 0 into an empty pixel.
    if (a == 0) return;
    uint8_t px[4];
    setAlpha(px, colour, a);
    putEdge(row + 4 * x, px, blend);
  }
};

template <bool EvenOdd, bool Direct>
void fillColor(ScanConverter& sc, const SpanFillTarget& t) {
  Raster32* r = t.target;
  if (r == nullptr || r->pixels == nullptr || r->width <= 0 || r->height <= 0 || r->stride / 4 < r->width) return;
  if (t.blend == nullptr || sc.rows == nullptr || t.originX >= r->width) return;
  // The base is read at the target's own coordinates, so one smaller in either direction is
  // ignored and the direct fill then stores plain colour.
  const Raster32* base = Direct && t.base != nullptr && t.base->pixels != nullptr && t.base->width >= r->width &&
                                 t.base->height >= r->height
                             ? t.base
                             : nullptr;
  ColorWriter<EvenOdd, Direct> w{nullptr, nullptr, t.blend, t.colour, t.colour >> 24,
                                 !EvenOdd && !Direct && sc.exactEdges == 0};
  for (int32_t y = 0; y < sc.rowsUsed; ++y) {
    // 64 bits, as originY + y may leave the 32-bit range. ty rises with y, so rows above the
    // target are skipped and the first one below ends the loop.
    const int64_t ty = static_cast<int64_t>(t.originY) + y;
    if (ty < 0) continue;
    if (ty >= r->height) break;
    w.row = r->rowAt(static_cast<int32_t>(ty));
    if (base != nullptr) w.baseRow = base->rowAt(static_cast<int32_t>(ty));
    walkRow(sc.rows[y], t.originX, r->width, EvenOdd, w);
  }
}

// ---- gray fills ----

template <bool EvenOdd>
struct GrayWriter {
  uint8_t* row;
  uint32_t gray, alpha;
  bool seam;
  void span(int64_t a, int64_t b, const Winding& wd) {
    const int64_t p = (EvenOdd ? wd.spanEvenOdd() : wd.spanNonZero()) * alpha;
    if (p <= 383) return;
    // 32384 is 253 * 128: an alpha of 253 or more is stored as opaque, which spares the
    // compositing.
    if (p >= 32384) {
      for (int64_t x = a; x < b; ++x) {
        row[2 * x] = static_cast<uint8_t>(gray);
        row[2 * x + 1] = 255;
      }
      return;
    }
    const uint32_t ap = static_cast<uint32_t>(p >> 7);
    for (int64_t x = a; x < b; ++x) scancells::compositeGray(row + 2 * x, gray, ap);
  }
  void edge(int64_t x, const Winding& wd, const ScanCell& c) {
    const int64_t v = edgeValue(wd, c);
    uint32_t a;
    if (seam && seamApplies(wd.d, c.cover))
      a = static_cast<uint32_t>((alpha * wd.spanNonZero()) >> 7);
    else
      a = static_cast<uint32_t>((alpha * ((EvenOdd ? wd.edgeEvenOdd(v) : Winding::edgeNonZero(v)) >> 7)) >> 8);
    if (a != 0) scancells::compositeGray(row + 2 * x, gray, a);
  }
};

template <bool EvenOdd>
void fillGray(ScanConverter& sc, Raster16& target, const int32_t origin[2], uint32_t gray, uint32_t alpha) {
  if (target.pixels == nullptr || target.width <= 0 || target.height <= 0 || sc.rows == nullptr ||
      target.stride / 2 < target.width)
    return;
  if (origin[0] >= target.width) return;
  GrayWriter<EvenOdd> w{nullptr, gray & 0xFF, alpha > 255 ? 255 : alpha, !EvenOdd && sc.exactEdges == 0};
  for (int32_t y = 0; y < sc.rowsUsed; ++y) {
    const int64_t ty = static_cast<int64_t>(origin[1]) + y;
    if (ty < 0) continue;
    if (ty >= target.height) break;
    w.row = target.rowAt(static_cast<int32_t>(ty));
    walkRow(sc.rows[y], origin[0], target.width, EvenOdd, w);
  }
}

// ---- raster fill ----

struct RasterWriter {
  uint8_t* row;
  const uint8_t* src;
  static void mix(uint8_t* t, const uint8_t* s, uint32_t w) {
    for (int i = 0; i < 3; ++i) t[i] = static_cast<uint8_t>((t[i] * (256 - w) + s[i] * w) >> 8);
    t[3] = 255;
  }
  void span(int64_t a, int64_t b, const Winding& wd) {
    const int64_t k = wd.spanNonZero();
    if (k <= 1) return;
    // Near-full coverage copies the source pixels whole, with their alpha, whereas mix makes the
    // pixel opaque.
    if (k >= 127) {
      std::memcpy(row + 4 * a, src + 4 * a, static_cast<size_t>(4 * (b - a)));
      return;
    }
    const uint32_t w = static_cast<uint32_t>((k * 255) >> 7);
    for (int64_t x = a; x < b; ++x) mix(row + 4 * x, src + 4 * x, w);
  }
  void edge(int64_t x, const Winding& wd, const ScanCell& c) {
    const uint32_t w = static_cast<uint32_t>(((Winding::edgeNonZero(edgeValue(wd, c)) >> 7) * 255) >> 8);
    mix(row + 4 * x, src + 4 * x, w);
  }
};

}  // namespace

void ScanConverter::renderMaskNonZero(Raster8& mask) {
  const bool seam = exactEdges == 0;
  renderMask(*this, mask, false, true, [&](uint8_t* row) { return MaskNonZero{row, seam}; });
}

void ScanConverter::renderMaskEvenOdd(Raster8& mask) {
  renderMask(*this, mask, true, true, [](uint8_t* row) { return MaskEvenOdd{row}; });
}

// Mask pixel (x, y) shows converter column firstColumn + x and row firstRow + y. Rows outside the
// converter leave end at 0 and are cleared over the full stride.
void ScanConverter::renderMaskWindow(Raster8& mask, int32_t firstRow, int32_t firstColumn, bool evenOdd) {
  if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0 || mask.stride < mask.width) return;
  const int32_t used = rows != nullptr ? rowsUsed : 0;
  const bool seam = exactEdges == 0;
  for (int32_t y = 0; y < mask.height; ++y) {
    uint8_t* row = mask.rowAt(y);
    const int64_t r = static_cast<int64_t>(firstRow) + y;
    int64_t end = 0;
    if (r >= 0 && r < used) {
      if (evenOdd) {
        MaskEvenOdd w{row};
        end = walkRow(rows[r], -static_cast<int64_t>(firstColumn), mask.width, true, w);
      } else {
        MaskNonZero w{row, seam};
        end = walkRow(rows[r], -static_cast<int64_t>(firstColumn), mask.width, false, w);
      }
    }
    if (end < mask.stride) std::memset(row + end, 0, static_cast<size_t>(mask.stride - end));
  }
}

void ScanConverter::renderMaskAlpha(Raster8& mask, uint32_t alpha) {
  if (alpha > 255) alpha = 255;
  renderMask(*this, mask, false, true, [&](uint8_t* row) { return MaskAlpha{row, alpha}; });
}

void ScanConverter::unionIntoMask(Raster8& mask) {
  // rewrite is false: bytes and rows the shape does not reach keep their values.
  renderMask(*this, mask, false, false, [](uint8_t* row) { return MaskUnion{row}; });
}

void ScanConverter::fillColorNonZero(const SpanFillTarget& t) { fillColor<false, false>(*this, t); }
void ScanConverter::fillColorEvenOdd(const SpanFillTarget& t) { fillColor<true, false>(*this, t); }
void ScanConverter::fillColorNonZeroDirect(const SpanFillTarget& t) { fillColor<false, true>(*this, t); }
void ScanConverter::fillColorEvenOddDirect(const SpanFillTarget& t) { fillColor<true, true>(*this, t); }

void ScanConverter::fillGrayNonZero(Raster16& target, const int32_t origin[2], uint32_t gray, uint32_t alpha) {
  fillGray<false>(*this, target, origin, gray, alpha);
}

void ScanConverter::fillGrayEvenOdd(Raster16& target, const int32_t origin[2], uint32_t gray, uint32_t alpha) {
  fillGray<true>(*this, target, origin, gray, alpha);
}

void ScanConverter::fillFromRaster(Raster32& target, const int32_t origin[2], const Raster32& source) {
  if (target.pixels == nullptr || source.pixels == nullptr || target.width <= 0 || target.height <= 0 ||
      rows == nullptr || target.stride / 4 < target.width)
    return;
  // RasterWriter uses one x and one row index for both rasters, so they must agree in size; origin
  // shifts only the shape, not the source.
  if (source.stride != target.stride || source.width != target.width || source.height != target.height) return;
  if (origin[0] >= target.width) return;
  RasterWriter w{nullptr, nullptr};
  for (int32_t y = 0; y < rowsUsed; ++y) {
    const int64_t ty = static_cast<int64_t>(origin[1]) + y;
    if (ty < 0) continue;
    if (ty >= target.height) break;
    w.row = target.rowAt(static_cast<int32_t>(ty));
    w.src = source.rowAt(static_cast<int32_t>(ty));
    walkRow(rows[y], origin[0], target.width, false, w);
  }
}

}  // namespace vex
