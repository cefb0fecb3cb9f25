// Cell geometry shared by the scan converters: cutting an edge piece that
// lies inside one pixel row into per-column cells, sorting a row's cells by
// column and merging cells of equal column. Internal to the raster engine.
#pragma once

#include <cstdint>
#include <utility>

namespace vex {

namespace scancells {

// Next capacity of a row's cell array. A row starts small and doubles up to
// the row's grow step, then grows by the step: most rows of a fill hold a few
// cells, and giving every touched row a full step kept megabytes of cells
// per page.
inline int64_t nextRowCapacity(int32_t capacity, int32_t growStep) {
  constexpr int64_t kFirstCells = 16;
  const int64_t step = growStep > 0 ? growStep : 256;
  if (capacity < kFirstCells) return kFirstCells;
  if (capacity < step) return static_cast<int64_t>(capacity) * 2 < step ? static_cast<int64_t>(capacity) * 2 : step;
  return static_cast<int64_t>(capacity) + step;
}

// Wrapping 32-bit sum: cover and area totals of hostile paths may exceed 32
// bits; the sums stay defined and the outputs clamp coverage anyway.
inline int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Composites gray value g with alpha a (1..255) into a gray-and-alpha pixel:
// H' = H + a - ((H + 1) * a >> 8), weight a * 256 / H'.
inline void compositeGray(uint8_t* px, uint32_t g, uint32_t a) {
  const uint32_t h = px[1];
  const uint32_t hn = h + a - (((h + 1) * a) >> 8);
  if (hn == 0) return;
  const uint32_t w = (a * 256) / hn;
  px[0] = static_cast<uint8_t>((px[0] * (256 - w) + g * w) >> 8);
  px[1] = static_cast<uint8_t>(hn);
}

// How the carried value of a cell is found (colour and shade converters).
enum PieceKind {
  kInsideColumn,  // the piece stays in one column: average of its two ends
  kAtBorder,      // the piece ends at a column border of y = yEnd
  kLastPiece,     // the piece ends at the segment's end point
};

// Cuts the piece (x0, y0)-(x1, y1) (1/128 pixel, y range inside one pixel
// row) into cells and calls emit(column, cover, area, kind, yEnd) for each
// cell with a non-zero cover. The x values must stay within 2^30 in
// magnitude; borders are stepped with 1/256 sub-unit precision in 64 bits.
template <class Emit>
inline void walkSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Emit&& emit) {
  const int32_t dy = y1 - y0;
  if ((static_cast<uint32_t>(x0) ^ static_cast<uint32_t>(x1)) <= 127) {
    if (dy == 0) return;
    const int64_t right = (static_cast<int64_t>(x0 >> 7) + 1) * 128;
    emit(x0 >> 7, dy, static_cast<int32_t>((2 * right - x0 - x1) * dy), kInsideColumn, y1);
    return;
  }
  const int64_t dx = static_cast<int64_t>(x1) - x0;
  const int64_t g = (static_cast<int64_t>(dy) * 32768) / dx;
  int64_t xPrev = x0;
  int32_t yPrev = y0;
  if (dx > 0) {
    int64_t f = (static_cast<int64_t>(x0) + 128) & ~static_cast<int64_t>(127);
    if (f >= x1) {
      // x1 lies exactly on the first border: the piece belongs to x0's column.
      if (dy == 0) return;
      emit(x0 >> 7, dy, static_cast<int32_t>((2 * f - x0 - x1) * dy), kInsideColumn, y1);
      return;
    }
    int64_t m = ((f - x0) * dy * 256) / dx;
    while (f < x1) {
      const int32_t yf = y0 + static_cast<int32_t>(m >> 8);
      const int32_t cover = yf - yPrev;
      if (cover != 0)
        emit(static_cast<int32_t>(f >> 7) - 1, cover, static_cast<int32_t>((f - xPrev) * cover), kAtBorder, yf);
      xPrev = f;
      yPrev = yf;
      f += 128;
      m += g;
    }
    const int32_t cover = y1 - yPrev;
    if (cover != 0)
      emit(static_cast<int32_t>(xPrev >> 7), cover, static_cast<int32_t>((2 * (xPrev + 128) - xPrev - x1) * cover),
           kLastPiece, y1);
  } else {
    int64_t border = static_cast<int64_t>(x0) & ~static_cast<int64_t>(127);
    int64_t m = ((border - x0) * dy * 256) / dx;
    while (border > x1) {
      const int32_t yb = y0 + static_cast<int32_t>(m >> 8);
      const int32_t cover = yb - yPrev;
      if (cover != 0)
        emit(static_cast<int32_t>(border >> 7), cover,
             static_cast<int32_t>((2 * (border + 128) - xPrev - border) * cover), kAtBorder, yb);
      xPrev = border;
      yPrev = yb;
      border -= 128;
      m -= g;
    }
    const int32_t cover = y1 - yPrev;
    if (cover != 0) emit(x1 >> 7, cover, static_cast<int32_t>((xPrev - x1) * cover), kLastPiece, y1);
  }
}

// walkSegment for a piece whose x values may lie anywhere (64 bits, within
// 2^46 in magnitude), with the columns left of -1 and from `limit` on folded:
// the cells walkSegment would give there leave their cover in one cell of
// column -1 (or `limit`) with the area of a vertical on that column's left
// border (256 x cover). The borders are the ones walkSegment steps from x0,
// reached in one jump, so the cells of columns -1 to limit - 1 are the same
// whatever the limit, and no more than limit + 3 cells are emitted.
template <class Emit>
inline void walkSegmentFolded(int64_t x0, int32_t y0, int64_t x1, int32_t y1, int32_t limit, Emit&& emit) {
  const int32_t dy = y1 - y0;
  if (dy == 0) return;
  const int64_t dx = x1 - x0;
  // Cell k (0 .. last) lies in column first + k * dir; the cover of cells 0 ..
  // k ends at height ends(k) (k < last) and at y1 for k = last.
  int64_t first = 0, last = 0, dir = 1, m0 = 0, g = 0, border0 = 0;
  if ((x0 >> 7) == (x1 >> 7)) {
    first = x0 >> 7;
  } else if (dx > 0) {
    border0 = (x0 + 128) & ~static_cast<int64_t>(127);
    first = x0 >> 7;
    if (border0 < x1) {
      m0 = ((border0 - x0) * dy * 256) / dx;
      g = (static_cast<int64_t>(dy) * 32768) / dx;
      last = (x1 - border0 + 127) / 128;
    }
  } else {
    border0 = x0 & ~static_cast<int64_t>(127);
    first = x0 >> 7;
    dir = -1;
    m0 = ((border0 - x0) * dy * 256) / dx;
    g = -(static_cast<int64_t>(dy) * 32768) / dx;
    last = (border0 - x1 + 127) / 128;
  }
  // Height at the border that ends cell k (k < last).
  auto ends = [&](int64_t k) { return y0 + static_cast<int32_t>((m0 + k * g) >> 8); };
  auto heightAfter = [&](int64_t k) { return k < 0 ? y0 : (k >= last ? y1 : ends(k)); };
  // The range of cells in columns -1 .. limit - 1.
  int64_t lo, hi;
  if (dir > 0) {
    lo = -1 - first, hi = static_cast<int64_t>(limit) - 1 - first;
  } else {
    lo = first - (static_cast<int64_t>(limit) - 1), hi = first + 1;
  }
  if (lo < 0) lo = 0;
  if (hi > last) hi = last;
  auto fold = [&](int64_t fromK, int64_t toK, bool left) {  // cells fromK .. toK - 1
    if (fromK >= toK) return;
    const int32_t cover = heightAfter(toK - 1) - heightAfter(fromK - 1);
    if (cover != 0) emit(left ? -1 : limit, cover, 256 * cover);
  };
  // Cells before the range lie left of it going right, right of it going left.
  fold(0, lo < last + 1 ? lo : last + 1, dir > 0);
  for (int64_t k = lo; k <= hi; ++k) {
    const int32_t cover = heightAfter(k) - heightAfter(k - 1);
    if (cover == 0) continue;
    const int64_t column = first + k * dir;
    // x where the cell starts, and where it ends (a border, or x1).
    const int64_t from = k == 0 ? x0 : (dir > 0 ? border0 + (k - 1) * 128 : border0 - (k - 1) * 128);
    const int64_t to = k == last ? x1 : (dir > 0 ? border0 + k * 128 : border0 - k * 128);
    const int64_t right = (column + 1) * 128;
    emit(static_cast<int32_t>(column), cover, static_cast<int32_t>((2 * right - from - to) * cover));
  }
  fold(hi + 1 > lo ? hi + 1 : lo, last + 1, dir < 0);
}

// ---- sorting by column ----

template <class Cell>
inline void sortThreeCells(Cell* a, Cell* b, Cell* c) {
  if (b->column < a->column) std::swap(*a, *b);
  if (c->column < b->column) {
    std::swap(*b, *c);
    if (b->column < a->column) std::swap(*a, *b);
  }
}

// Four to eight cells: the largest column moves to the end of the unsorted
// range (the first of equal maxima wins), which then shrinks.
template <class Cell>
inline void selectionSortCells(Cell* cells, int32_t count) {
  for (int32_t end = count - 1; end > 0; --end) {
    int32_t best = 0;
    for (int32_t i = 1; i <= end; ++i)
      if (cells[i].column > cells[best].column) best = i;
    if (best != end) std::swap(cells[best], cells[end]);
  }
}

template <class Cell>
inline void sortSmallCells(Cell* cells, int32_t count) {
  if (count < 2) return;
  if (count == 2) {
    if (cells[1].column < cells[0].column) std::swap(cells[0], cells[1]);
  } else if (count == 3) {
    sortThreeCells(cells, cells + 1, cells + 2);
  } else {
    selectionSortCells(cells, count);
  }
}

// Median-of-three quicksort with an explicit stack: the larger part waits on
// the stack, the smaller is sorted at once, so the stack holds at most 32
// ranges. Cells equal to the pivot are left out of both parts.
template <class Cell>
void quickSortCells(Cell* cells, int32_t count) {
  struct Range {
    Cell* base;
    int32_t count;
  } stack[40];
  int depth = 0;
  Cell* base = cells;
  int32_t n = count;
  for (;;) {
    if (n <= 8) {
      sortSmallCells(base, n);
      if (depth == 0) return;
      --depth;
      base = stack[depth].base;
      n = stack[depth].count;
      continue;
    }
    sortThreeCells(base, base + n / 2, base + n - 1);
    const int32_t pivot = base[n / 2].column;
    int32_t lt = 0, i = 0, gt = n;
    while (i < gt) {
      const int32_t c = base[i].column;
      if (c < pivot)
        std::swap(base[lt++], base[i++]);
      else if (c > pivot)
        std::swap(base[i], base[--gt]);
      else
        ++i;
    }
    Cell* leftBase = base;
    const int32_t leftCount = lt;
    Cell* rightBase = base + gt;
    const int32_t rightCount = n - gt;
    if (leftCount < rightCount) {
      stack[depth++] = {rightBase, rightCount};
      base = leftBase;
      n = leftCount;
    } else {
      stack[depth++] = {leftBase, leftCount};
      base = rightBase;
      n = rightCount;
    }
  }
}

template <class Cell>
inline void sortCellArray(Cell* cells, int32_t count) {
  if (cells == nullptr || count < 2) return;
  if (count <= 8)
    sortSmallCells(cells, count);
  else
    quickSortCells(cells, count);
}

// Merges runs of equal column of a sorted array into their first cell
// (cover and area summed; the carried value of the last cell of the run is
// kept through `keep`); returns the new count.
template <class Cell, class Keep>
inline int32_t mergeSortedCells(Cell* cells, int32_t count, Keep&& keep) {
  if (count < 2) return count;
  int32_t out = 0;
  for (int32_t i = 1; i < count; ++i) {
    if (cells[i].column == cells[out].column) {
      cells[out].cover = wrapAdd(cells[out].cover, cells[i].cover);
      cells[out].area = wrapAdd(cells[out].area, cells[i].area);
      keep(cells[out], cells[i]);
    } else {
      cells[++out] = cells[i];
    }
  }
  return out + 1;
}

}  // namespace scancells

}  // namespace vex
