// Row arrays of the colour and shade converters: aligned cell blocks,
// growth with checked sizes, the row walk with interpolated values.
// Internal to the raster engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/mem.h"
#include "raster/raster_base.h"
#include "raster/scan_converter_cells.h"
#include "raster/shade_converter.h"

namespace vex {

template <class Cell>
bool WideScanRow<Cell>::append(const Cell& c) {
  if (count >= capacity) {
    const int64_t grown = scancells::nextRowCapacity(capacity, growStep);
    if (grown > (INT32_MAX - 32) / static_cast<int64_t>(sizeof(Cell))) return false;
    const size_t bytes = static_cast<size_t>(grown + 1) * sizeof(Cell) + 16;
    const size_t offset = raw ? static_cast<size_t>(reinterpret_cast<uint8_t*>(cells) - static_cast<uint8_t*>(raw)) : 0;
    void* block = memRealloc(raw, bytes);
    if (block == nullptr) return false;
    // Re-align: the cells move to the next multiple of 16 in the new block.
    uint8_t* base = static_cast<uint8_t*>(block);
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(base) + 15) & ~static_cast<uintptr_t>(15);
    const size_t newOffset = static_cast<size_t>(aligned - reinterpret_cast<uintptr_t>(base));
    if (newOffset != offset && count > 0)
      std::memmove(base + newOffset, base + offset, static_cast<size_t>(count) * sizeof(Cell));
    raw = block;
    cells = reinterpret_cast<Cell*>(base + newOffset);
    capacity = static_cast<int32_t>(grown);
  }
  cells[count++] = c;
  return true;
}

template <class Cell>
void WideScanRow<Cell>::freeCells() {
  memFree(raw);
  initEmpty();
}

namespace widerows {

// Grows the row array to `rows` rows; false when that fails (the caller then
// frees everything).
template <class Cell>
bool growRows(WideScanRow<Cell>*& rows, int32_t& allocated, int32_t count) {
  if (allocated >= count) return true;
  void* block = memRealloc(rows, static_cast<size_t>(count) * sizeof(WideScanRow<Cell>));
  if (block == nullptr) return false;
  rows = static_cast<WideScanRow<Cell>*>(block);
  for (int32_t i = allocated; i < count; ++i) rows[i].initEmpty();
  allocated = count;
  return true;
}

template <class Cell>
void freeRows(WideScanRow<Cell>*& rows, int32_t& allocated) {
  for (int32_t i = 0; i < allocated; ++i) rows[i].freeCells();
  memFree(rows);
  rows = nullptr;
  allocated = 0;
}

template <class Cell>
void emptyRows(WideScanRow<Cell>* rows, int32_t used) {
  if (rows == nullptr) return;
  for (int32_t i = 0; i < used; ++i) {
    rows[i].count = 0;
    rows[i].prepared = 0;
  }
}

// Sort by column, merge equal columns keeping the value of the run's last cell.
template <class Cell, class Keep>
void prepare(WideScanRow<Cell>& row, Keep keep) {
  if (row.cells != nullptr && row.count > 1) {
    scancells::sortCellArray(row.cells, row.count);
    row.count = scancells::mergeSortedCells(row.cells, row.count, keep);
  }
  row.prepared = 1;
}

inline int32_t clampX(int64_t x) {
  return static_cast<int32_t>(x < -kWideMaxX ? -kWideMaxX : (x > kWideMaxX ? kWideMaxX : x));
}

inline int32_t clampShade(int64_t s) { return static_cast<int32_t>(s < 0 ? 0 : (s > 255 ? 255 : s)); }

inline int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

// Walks a prepared row over [0, width): calls span(pos, end, d, prev, cur)
// for the pixels strictly between two cells (prev is null before the first
// cell) and edge(x, v, cur, d) for a cell's own pixel.
template <class Cell, class Span, class Edge>
void walk(WideScanRow<Cell>& row, int32_t width, Span span, Edge edge) {
  int64_t d = 0, pos = 0;
  const Cell* prev = nullptr;
  for (int32_t i = 0; i < row.count; ++i) {
    const Cell& c = row.cells[i];
    const int64_t X = c.column;
    const int64_t m = X < width ? X : width;
    if (m > pos && prev != nullptr) span(pos, m, d, *prev, c);
    if (X < width && m >= 0) edge(X, d * 256 + c.area, c, d);
    pos = m < 0 ? 0 : m + 1;
    if (pos >= width) break;
    d += c.cover;
    prev = &c;
  }
}

// Rows max(first, 0) .. min(used, height, end) - 1 of a usable target of
// `bpp` bytes a pixel, each prepared once: fn(row, line, y).
template <class Cell, class Prepare, class Fn>
void forTargetRows(WideScanRow<Cell>* rows, int32_t used, Raster& target, int bpp, int32_t first, int32_t end,
                   Prepare prepareRow, Fn fn) {
  if (rows == nullptr || target.pixels == nullptr || target.width <= 0 || target.height <= 0 ||
      target.stride / bpp < target.width)
    return;
  if (used < end) end = used;
  if (target.height < end) end = target.height;
  for (int32_t y = first > 0 ? first : 0; y < end; ++y) {
    if (!rows[y].prepared) prepareRow(rows[y]);
    fn(rows[y], target.rowAt(y), y);
  }
}

}  // namespace widerows

}  // namespace vex
