// Scan converter geometry: sizing, edges, curves, paths and the cell rows.
#include "raster/scan_converter.h"

#include <cstddef>

#include "base/mem.h"
#include "base/mem_block.h"
#include "base/path.h"
#include "raster/scan_converter_cells.h"

namespace vex {

namespace {

// Rows longer than this are merged (sorted, equal columns summed) before the
// cell array grows further, so a row never holds many more cells than it has
// distinct columns, whatever the number of edges.
constexpr int32_t kCompactCells = 4096;

// (a * b) / c truncated toward zero, without overflow for 64-bit operands
// whose quotient fits 64 bits; c must not be 0.
inline int64_t mulDiv(int64_t a, int64_t b, int64_t c) {
  __int128 p = static_cast<__int128>(a) * b;
  return static_cast<int64_t>(p / c);
}

inline int64_t shiftTo128th(int64_t fixed) { return fixed >> 19; }

inline int64_t midpoint(int64_t a, int64_t b) { return (a + b + 1) >> 1; }

}  // namespace

// ---- rows ----

bool ScanRow::appendCell(int32_t column, int32_t cover, int32_t area) {
  if (count >= capacity) {
    if (count >= kCompactCells && cells != nullptr) {
      sortCells(*this);
      count = scancells::mergeSortedCells(cells, count, [](ScanCell&, const ScanCell&) {});
    }
    if (count >= capacity - capacity / 4) {
      // Grow (see nextRowCapacity), or by half when merging gained little, so
      // the number of merges stays logarithmic.
      int64_t grown = scancells::nextRowCapacity(capacity, growStep);
      if (count >= kCompactCells && grown < capacity + static_cast<int64_t>(capacity) / 2)
        grown = capacity + static_cast<int64_t>(capacity) / 2;
      if (grown > (INT32_MAX - 1) / 2) return false;
      void* block = memRealloc(cells, static_cast<size_t>(grown + 1) * sizeof(ScanCell));
      if (block == nullptr) return false;
      cells = static_cast<ScanCell*>(block);
      capacity = static_cast<int32_t>(grown);
    }
  }
  cells[count].column = column;
  cells[count].cover = cover;
  cells[count].area = area;
  ++count;
  return true;
}

bool ScanRow::addSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  bool ok = true;
  scancells::walkSegment(x0, y0, x1, y1, [&](int32_t column, int32_t cover, int32_t area, int, int32_t) {
    if (ok) ok = appendCell(column, cover, area);
  });
  return ok;
}

void ScanRow::freeCells() {
  memFree(cells);
  cells = nullptr;
  count = 0;
  capacity = 0;
  prepared = 0;
}

namespace {

// One stable counting pass of the cells by one byte of (column - base).
void radixPass(const ScanCell* from, ScanCell* to, int32_t count, int32_t base, int shift) {
  int32_t starts[256] = {};
  for (int32_t i = 0; i < count; ++i) ++starts[(static_cast<uint32_t>(from[i].column - base) >> shift) & 255];
  int32_t sum = 0;
  for (int32_t& s : starts) {
    const int32_t n = s;
    s = sum;
    sum += n;
  }
  for (int32_t i = 0; i < count; ++i) to[starts[(static_cast<uint32_t>(from[i].column - base) >> shift) & 255]++] = from[i];
}

// Long rows whose columns span less than 65536 are sorted by two counting
// passes instead of the quicksort; false (nothing done) for other rows or
// when the scratch block cannot be had. Cells of one column only ever sum
// into one, so their order among themselves does not matter.
bool radixSortCells(ScanCell* cells, int32_t count) {
  if (count < 64) return false;
  int32_t lo = cells[0].column, hi = lo;
  for (int32_t i = 1; i < count; ++i) {
    const int32_t c = cells[i].column;
    if (c < lo) lo = c;
    if (c > hi) hi = c;
  }
  if (int64_t{hi} - lo >= 65536) return false;
  MemBlock<ScanCell> scratch;
  if (!scratch.allocate(static_cast<size_t>(count))) return false;
  radixPass(cells, scratch.get(), count, lo, 0);
  radixPass(scratch.get(), cells, count, lo, 8);
  return true;
}

}  // namespace

void sortCells(ScanRow& row) {
  if (!radixSortCells(row.cells, row.count)) scancells::sortCellArray(row.cells, row.count);
}

void ScanConverter::prepareRow(ScanRow& row) {
  if (row.cells != nullptr && row.count > 1) {
    sortCells(row);
    row.count = scancells::mergeSortedCells(row.cells, row.count, [](ScanCell&, const ScanCell&) {});
  }
  row.prepared = 1;
}

// ---- lifecycle ----

void ScanConverter::init() {
  startX = startY = currentX = currentY = 0;
  hasPoint = false;
  rows = nullptr;
  rowsUsed = 0;
  rowsAllocated = 0;
  originX = originY = 0;
  subpathClosed = 0;
  exactEdges = 0;
  columnLimit = kMaxColumns;
}

void ScanConverter::clear() {
  if (rowsUsed > 0 && rows != nullptr) {
    for (int32_t i = 0; i < rowsUsed; ++i) {
      rows[i].count = 0;
      rows[i].prepared = 0;
    }
  }
  rowsUsed = 0;
  originX = originY = 0;
  startX = startY = currentX = currentY = 0;
  hasPoint = false;
  columnLimit = kMaxColumns;
  subpathClosed = 1;
}

void ScanConverter::dropAllRows() {
  for (int32_t i = 0; i < rowsAllocated; ++i) rows[i].freeCells();
  memFree(rows);
  rows = nullptr;
  rowsUsed = 0;
  rowsAllocated = 0;
}

void ScanConverter::reset(int32_t ox, int32_t oy, int32_t rowCount) {
  if (rowCount <= 0) {
    clear();
    return;
  }
  originX = ox;
  originY = oy;
  subpathClosed = 1;
  if (rowCount > kMaxRows) {
    dropAllRows();
    return;
  }
  if (rowsAllocated < rowCount) {
    void* block = memRealloc(rows, static_cast<size_t>(rowCount) * sizeof(ScanRow));
    if (block == nullptr) {
      dropAllRows();
      return;
    }
    rows = static_cast<ScanRow*>(block);
    for (int32_t i = rowsAllocated; i < rowCount; ++i) {
      rows[i].cells = nullptr;
      rows[i].count = 0;
      rows[i].capacity = 0;
      rows[i].growStep = 256;
      rows[i].prepared = 0;
    }
    rowsAllocated = rowCount;
  }
  rowsUsed = rowCount;
  windowFirst = 0;
  windowEnd = INT32_MAX;
}

void ScanConverter::setRowWindow(int32_t first, int32_t end) {
  windowFirst = first > 0 ? first : 0;
  windowEnd = end;
}

void ScanConverter::setColumnLimit(int32_t columns) {
  if (columns < 1) columns = 1;
  if (columns > kMaxColumns) columns = kMaxColumns;
  columnLimit = columns;
}

void ScanConverter::release() {
  clear();
  if (rows != nullptr) dropAllRows();
  rowsAllocated = 0;
}

// ---- edges ----

void ScanConverter::moveTo64(int64_t x, int64_t y) {
  startX = currentX = x - originX;
  startY = currentY = y - originY;
  hasPoint = true;
  subpathClosed = 0;
}

void ScanConverter::closeSubpath() {
  if (hasPoint) lineTo64(startX + originX, startY + originY);
  subpathClosed = 1;
}

void ScanConverter::lineTo(int32_t x, int32_t y) { lineTo64(x, y); }

void ScanConverter::lineTo64(int64_t xAbs, int64_t yAbs) {
  const int64_t x = xAbs - originX;
  const int64_t y = yAbs - originY;
  if (!hasPoint) {
    // No current point (a path not starting with a move): start here.
    startX = currentX = x;
    startY = currentY = y;
    hasPoint = true;
    subpathClosed = 0;
    return;
  }
  const int64_t xp = currentX, yp = currentY;
  currentX = x;
  if (y == yp) return;  // horizontal edges leave no cells
  currentY = y;
  if (rowsUsed <= 0 || rows == nullptr) return;

  addEdge(xp, yp, x, y);
}

// Steps the edge row by row over the rows kept (the converter's, within the
// row window). Every row border's x comes from the edge's own end points
// (x = xs + ((a0 + i * g) >> 8), 8 extra fraction bits), however far the edge
// reaches beyond the rows: an edge cut at the top or bottom row first and
// stepped from the rounded cut point with a new slope gives other pieces, so
// a picture moved by whole pixels (whose edges the target cuts elsewhere)
// would not move its anti-aliased edges unchanged. Values stay within 64
// bits for end points within 2^46 (the steps passed over are jumped, and
// i * g stays within 256 |dx|).
void ScanConverter::addEdge(int64_t xs, int64_t ys, int64_t xe, int64_t ye) {
  if (rows == nullptr) return;
  const int64_t keepFirst = windowFirst > 0 ? windowFirst : 0;
  const int64_t keepEnd = windowEnd < rowsUsed ? windowEnd : rowsUsed;
  const int64_t rowStart = ys >> 7, rowEnd = ye >> 7;
  const bool down = ye > ys;
  const int64_t top = down ? rowStart : rowEnd, bottom = down ? rowEnd : rowStart;
  if (bottom < keepFirst || top >= keepEnd) return;
  bool ok = true;
  if (rowStart == rowEnd) {
    ok = addPiece(rows[rowStart], xs, static_cast<int32_t>(ys), xe, static_cast<int32_t>(ye));
  } else {
    const int64_t dx = xe - xs;
    const int64_t dy = ye - ys;
    // Step i (0 .. n - 1) ends in row rowStart + i (or - i going up) at the
    // border b0 + i * 128 (- i * 128).
    const int64_t n = down ? rowEnd - rowStart : rowStart - rowEnd;
    const int64_t b0 = down ? (ys + 128) & ~static_cast<int64_t>(127) : ys & ~static_cast<int64_t>(127);
    const int64_t a0 = ((b0 - ys) * dx * 256) / dy;
    const int64_t g = down ? (dx * 32768) / dy : (-dx * 32768) / dy;
    const int64_t step = down ? 128 : -128;
    // The steps (and the last piece, step n) whose rows are kept.
    int64_t first = down ? keepFirst - rowStart : rowStart - (keepEnd - 1);
    int64_t end = down ? keepEnd - rowStart : rowStart - keepFirst + 1;
    if (first < 0) first = 0;
    if (end > n + 1) end = n + 1;
    int64_t xPrev = first == 0 ? xs : xs + ((a0 + (first - 1) * g) >> 8);
    int64_t yPrev = first == 0 ? ys : b0 + (first - 1) * step;
    for (int64_t i = first; i < end && ok; ++i) {
      const int32_t r = static_cast<int32_t>(down ? rowStart + i : rowStart - i);
      const int64_t xb = i < n ? xs + ((a0 + i * g) >> 8) : xe;
      const int64_t yb = i < n ? b0 + i * step : ye;
      ok = addPiece(rows[r], xPrev, static_cast<int32_t>(yPrev), xb, static_cast<int32_t>(yb));
      xPrev = xb;
      yPrev = yb;
    }
  }
  if (!ok) {
    // Out of memory: give up the fill rather than draw a broken one. The
    // converter is left without rows; later edges and outputs do nothing.
    dropAllRows();
  }
}

// A piece inside one row. Parts left of x = -128 and right of the column
// limit fold onto those verticals, which keeps the cover of every row and the
// cells of columns -1 to the limit - 1 as the unfolded piece gives them.
bool ScanConverter::addPiece(ScanRow& row, int64_t x0, int32_t y0, int64_t x1, int32_t y1) {
  const int64_t xMin = -128;
  const int64_t xMax = static_cast<int64_t>(columnLimit) * 128;
  if (x0 >= xMin && x0 <= xMax && x1 >= xMin && x1 <= xMax)
    return row.addSegment(static_cast<int32_t>(x0), y0, static_cast<int32_t>(x1), y1);
  bool ok = true;
  scancells::walkSegmentFolded(x0, y0, x1, y1, columnLimit, [&](int32_t column, int32_t cover, int32_t area) {
    if (ok) ok = row.appendCell(column, cover, area);
  });
  return ok;
}

// ---- curves ----

int32_t ScanConverter::curveDepth(int64_t s) {
  if (s < 384) return 1;
  if (s < 1024) return 2;
  if (s < 2048) return 3;
  if (s < 5120) return 4;
  if (s < 10240) return 5;
  if (s < 25600) return 6;
  return 7;
}

void ScanConverter::quadTo(int32_t cx, int32_t cy, int32_t x, int32_t y, int32_t depth) {
  quadTo64(cx, cy, x, y, depth);
}

void ScanConverter::cubicTo(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y, int32_t depth) {
  cubicTo64(c1x, c1y, c2x, c2y, x, y, depth);
}

// Recursive midpoint subdivision into 2^depth lines; the second half of each
// level continues in the loop.
void ScanConverter::quadTo64(int64_t qx, int64_t qy, int64_t x, int64_t y, int32_t depth) {
  for (;;) {
    if (depth <= 0 || !hasPoint) {
      lineTo64(x, y);
      return;
    }
    const int64_t p0x = currentX + originX, p0y = currentY + originY;
    const int64_t mx = (qx + midpoint(p0x, x) + 1) >> 1;
    const int64_t my = (qy + midpoint(p0y, y) + 1) >> 1;
    if (depth == 1) {
      lineTo64(mx, my);
      lineTo64(x, y);
      return;
    }
    quadTo64(midpoint(p0x, qx), midpoint(p0y, qy), mx, my, depth - 1);
    qx = midpoint(qx, x);
    qy = midpoint(qy, y);
    --depth;
  }
}

void ScanConverter::cubicTo64(int64_t c1x, int64_t c1y, int64_t c2x, int64_t c2y, int64_t x, int64_t y, int32_t depth) {
  for (;;) {
    if (depth <= 0 || !hasPoint) {
      lineTo64(x, y);
      return;
    }
    const int64_t p0x = currentX + originX, p0y = currentY + originY;
    const int64_t mx = ((c1x + c2x + 2) >> 2) + ((p0x + c1x + c2x + x + 4) >> 3);
    const int64_t my = ((c1y + c2y + 2) >> 2) + ((p0y + c1y + c2y + y + 4) >> 3);
    if (depth == 1) {
      lineTo64(mx, my);
      lineTo64(x, y);
      return;
    }
    cubicTo64(midpoint(p0x, c1x), midpoint(p0y, c1y), (c1x + ((p0x + c2x) >> 1)) >> 1, (c1y + ((p0y + c2y) >> 1)) >> 1,
              mx, my, depth - 1);
    const int64_t n1x = (c2x + ((c1x + x) >> 1)) >> 1;
    const int64_t n1y = (c2y + ((c1y + y) >> 1)) >> 1;
    c2x = midpoint(c2x, x);
    c2y = midpoint(c2y, y);
    c1x = n1x;
    c1y = n1y;
    --depth;
  }
}

// ---- paths ----

void ScanConverter::addPath(const PathData& path, int32_t from) {
  const PathNode* nodes = path.nodes;
  const int32_t count = nodes != nullptr ? path.count : 0;
  int32_t i = from < 0 ? 0 : from;
  while (i < count) {
    const PathNode& n = nodes[i];
    const int64_t x = shiftTo128th(n.x), y = shiftTo128th(n.y);
    switch (n.type) {
      case 0:  // move
        if (subpathClosed == 0) closeSubpath();
        moveTo64(x, y);
        i += 1;
        break;
      case 1:  // line
        lineTo64(x, y);
        i += 1;
        break;
      case 2: {  // quadratic: control, then end point
        if (i + 1 >= count) {
          lineTo64(x, y);
          i = count;
          break;
        }
        const int64_t ex = shiftTo128th(nodes[i + 1].x), ey = shiftTo128th(nodes[i + 1].y);
        if (!hasPoint) moveTo64(x, y);
        const int64_t p0x = currentX + originX, p0y = currentY + originY;
        int64_t minX = p0x, maxX = p0x, minY = p0y, maxY = p0y;
        for (int64_t vx : {x, ex}) minX = vx < minX ? vx : minX, maxX = vx > maxX ? vx : maxX;
        for (int64_t vy : {y, ey}) minY = vy < minY ? vy : minY, maxY = vy > maxY ? vy : maxY;
        quadTo64(x, y, ex, ey, curveDepth((maxX - minX) + (maxY - minY)));
        i += 2;
        break;
      }
      case 3: {  // cubic: two controls, then end point
        if (i + 2 >= count) {
          for (; i < count; ++i) lineTo64(shiftTo128th(nodes[i].x), shiftTo128th(nodes[i].y));
          break;
        }
        const int64_t c2x = shiftTo128th(nodes[i + 1].x), c2y = shiftTo128th(nodes[i + 1].y);
        const int64_t ex = shiftTo128th(nodes[i + 2].x), ey = shiftTo128th(nodes[i + 2].y);
        if (!hasPoint) moveTo64(x, y);
        const int64_t p0x = currentX + originX, p0y = currentY + originY;
        int64_t minX = p0x, maxX = p0x, minY = p0y, maxY = p0y;
        for (int64_t vx : {x, c2x, ex}) minX = vx < minX ? vx : minX, maxX = vx > maxX ? vx : maxX;
        for (int64_t vy : {y, c2y, ey}) minY = vy < minY ? vy : minY, maxY = vy > maxY ? vy : maxY;
        cubicTo64(x, y, c2x, c2y, ex, ey, curveDepth((maxX - minX) + (maxY - minY)));
        i += 3;
        break;
      }
      default:  // close, and any unknown type
        closeSubpath();
        i += 1;
        break;
    }
  }
  closeSubpath();
}

}  // namespace vex
