// Anti-aliased scan converter on a grid of 1/128 pixel.
//
// Edges are cut at once into pieces that lie inside one pixel; each piece
// leaves a ScanCell in the list of its pixel row with the signed height of the
// piece (cover, in sub-scanlines, positive downwards) and twice the area
// between the piece and the pixel's right border times that sign (area; one
// full pixel is 0x8000). The outputs sort each row's cells, sum them from left
// to right and turn the sums into masks or blended spans.
//
// Coordinates: a Fixed26 value becomes a converter coordinate by an
// arithmetic shift right by 19 (floor of value * 128); column = x >> 7,
// row = y >> 7. Points are taken in 64 bits and edges are clipped in 64 bits,
// so no input coordinate can wrap: edges above row 0 and below the last row
// are cut away, the parts of edges left of column -1 are folded onto the left
// border of column -1 (their cover still counts for every pixel to the right),
// and parts right of the column limit are folded onto it (those cells end
// every row walk).
#pragma once

#include <cstdint>

#include "raster/blend.h"

namespace vex {

struct PathData;
class Raster8;
class Raster16;
class Raster32;

struct ScanCell {
  int32_t column;  // pixel column relative to the origin
  int32_t cover;   // signed height in sub-scanlines
  int32_t area;    // see above
};

struct ScanRow {
  ScanCell* cells;  // room for capacity + 1 cells (the last is sort scratch)
  int32_t count;
  int32_t capacity;
  int32_t growStep;  // 256
  int32_t prepared;  // sorted and merged since the row was last emptied

  // Cells of an edge piece whose y range lies within this row; converter x
  // and y values. Returns false when a cell could not be stored.
  bool addSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Appends one cell, growing the array (and merging cells of equal columns
  // once the row is long). Returns false when memory ran out.
  bool appendCell(int32_t column, int32_t cover, int32_t area);
  // Frees the cell array.
  void freeCells();
};

// Sorts a row's cells by column; the order among equal columns is not kept.
void sortCells(ScanRow& row);

// Target of the coloured span fills: the bitmap device's work raster and
// blend state, the pixel origin of the converter in the target and the
// colour word (bytes B, G, R, A).
struct SpanFillTarget {
  Raster32* target;
  const BlendState* blend;
  int32_t originX;  // pixel column of the converter's origin; may be negative
  int32_t originY;  // target row of converter row 0
  uint32_t colour;
  // Direct fills: spans are laid over this raster's pixels (same size as
  // target) instead of replacing the target's; null to replace them.
  const Raster32* base = nullptr;
};

class ScanConverter {
 public:
  // Largest row count a converter takes (rows * 128 stays far inside 32 bits).
  static constexpr int32_t kMaxRows = 1 << 23;
  // Default column limit: keeps every converter x within 31 bits.
  static constexpr int32_t kMaxColumns = 1 << 23;

  ScanConverter() { init(); }
  ~ScanConverter() { release(); }
  ScanConverter(const ScanConverter&) = delete;
  ScanConverter& operator=(const ScanConverter&) = delete;

  // Empty: no point, no row array, counts and flags zero.
  void init();
  // Empties the used rows, origin and points to none; keeps allocations.
  void clear();
  // Sets the origin (1/128 pixel) and the row count of the next fill; rows
  // <= 0 performs clear. Rows already allocated keep their cells (callers
  // clear first). When the row array cannot grow (or rows exceeds kMaxRows)
  // every row is freed and the converter is left without rows.
  void reset(int32_t originX, int32_t originY, int32_t rows);
  // Cells of columns at or beyond `columns` (relative to the origin) are not
  // kept individually: such parts of edges fold onto the limit. Fills never
  // draw there as long as the limit is at least the target's width minus the
  // origin's column. Stays in force until the next clear.
  void setColumnLimit(int32_t columns);
  // Keeps the cells of rows first .. end - 1 only (until the next reset):
  // edges are stepped exactly as without it, the other rows stay empty.
  void setRowWindow(int32_t first, int32_t end);
  // Empties and frees every allocation.
  void release();

  // Starts a subpath at the absolute point (x, y) in 1/128 pixel.
  void moveTo(int32_t x, int32_t y) { moveTo64(x, y); }
  // Edges to absolute points in 1/128 pixel. A lineTo without a current point
  // starts the subpath there instead.
  void lineTo(int32_t x, int32_t y);
  void quadTo(int32_t cx, int32_t cy, int32_t x, int32_t y, int32_t depth);
  void cubicTo(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y, int32_t depth);
  // Adds the nodes of a path from node index `from`, then closes the last
  // subpath. A path whose first drawing node comes before any move starts its
  // subpath at that node's point.
  void addPath(const PathData& path, int32_t from);

  // Sorts a row and merges cells of equal column.
  static void prepareRow(ScanRow& row);

  // ---- outputs (scan_converter_fill.cpp) ----
  void renderMaskNonZero(Raster8& mask);
  void renderMaskEvenOdd(Raster8& mask);
  // A window of what renderMaskNonZero (or, with evenOdd, renderMaskEvenOdd)
  // would write over the converter's whole area: converter rows from
  // firstRow and columns from firstColumn, as many as the mask holds; the
  // values are the same as in the whole mask. Rows outside the converter
  // and columns past its cells come out 0.
  void renderMaskWindow(Raster8& mask, int32_t firstRow, int32_t firstColumn, bool evenOdd);
  void renderMaskAlpha(Raster8& mask, uint32_t alpha);
  void unionIntoMask(Raster8& mask);
  void fillColorNonZero(const SpanFillTarget& t);
  void fillColorEvenOdd(const SpanFillTarget& t);
  void fillColorNonZeroDirect(const SpanFillTarget& t);
  void fillColorEvenOddDirect(const SpanFillTarget& t);
  void fillGrayNonZero(Raster16& target, const int32_t origin[2], uint32_t gray, uint32_t alpha);
  void fillGrayEvenOdd(Raster16& target, const int32_t origin[2], uint32_t gray, uint32_t alpha);
  void fillFromRaster(Raster32& target, const int32_t origin[2], const Raster32& source);

  // Curve subdivision depth for a control box of width plus height s (1/128).
  static int32_t curveDepth(int64_t s);

  // First point of the open subpath and the current point, relative to the
  // origin (valid while hasPoint is set).
  int64_t startX, startY;
  int64_t currentX, currentY;
  bool hasPoint;
  ScanRow* rows;
  int32_t rowsUsed;
  int32_t rowsAllocated;
  int32_t originX, originY;
  uint32_t subpathClosed;
  // Edge pixels always take the area formula when set (no seam rule).
  uint32_t exactEdges;
  int32_t columnLimit;
  // The rows that keep their cells (setRowWindow); all after a reset.
  int32_t windowFirst = 0;
  int32_t windowEnd = INT32_MAX;

 private:
  void lineTo64(int64_t x, int64_t y);
  void quadTo64(int64_t cx, int64_t cy, int64_t x, int64_t y, int32_t depth);
  void cubicTo64(int64_t c1x, int64_t c1y, int64_t c2x, int64_t c2y, int64_t x, int64_t y, int32_t depth);
  void moveTo64(int64_t x, int64_t y);
  void closeSubpath();
  void addEdge(int64_t xs, int64_t ys, int64_t xe, int64_t ye);
  bool addPiece(ScanRow& row, int64_t x0, int32_t y0, int64_t x1, int32_t y1);
  void dropAllRows();
};

}  // namespace vex
