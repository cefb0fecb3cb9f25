// Scan converters whose edges carry a value besides coverage: a colour
// (ColorScanConverter, Gouraud-shaded mesh and patch shadings) or a shade
// index into a caller's table (ShadeScanConverter, radial shadings and the
// page-turn shadows). The cell geometry is that of ScanConverter (1/128
// pixel, cover and area per cell); between two cells of a row the fills
// interpolate the carried values linearly.
//
// Points are 1/128 pixel relative to the origin; converter row r is target
// row r and cell column c target column c. x values are limited to
// +-kWideMaxX before cells are made, so no edge makes more than a bounded
// number of cells; shades are limited to 0..255.
#pragma once

#include <cstdint>

namespace vex {

class Raster8;
class Raster16;
class Raster32;

struct ColorCell {
  int32_t column;
  int32_t cover;
  int32_t area;
  uint32_t colour;  // bytes B, G, R, A
};

struct ShadeCell {
  int32_t column;
  int32_t cover;
  int32_t area;
  int32_t shade;  // 0..255
};

// A row of cells kept 16-byte aligned inside the raw block.
template <class Cell>
struct WideScanRow {
  Cell* cells;
  int32_t count;
  int32_t capacity;
  int32_t growStep;  // 256
  int32_t prepared;
  void* raw;

  void initEmpty() {
    cells = nullptr;
    count = capacity = prepared = 0;
    growStep = 256;
    raw = nullptr;
  }
  // Appends one cell; false when memory ran out.
  bool append(const Cell& c);
  void freeCells();
};

// |x| limit of the wide converters in 1/128 pixel (262144 pixels).
constexpr int32_t kWideMaxX = 1 << 25;

class ColorScanConverter {
 public:
  ColorScanConverter() { init(); }
  ~ColorScanConverter() { release(); }
  ColorScanConverter(const ColorScanConverter&) = delete;
  ColorScanConverter& operator=(const ColorScanConverter&) = delete;

  void init();
  void release();
  // Empties the rows and drops the points, then sets origin (1/128 pixel) and
  // row count, growing the row array when needed (when that fails the
  // converter is left without rows and nothing is filled).
  void reset(int32_t originX, int32_t originY, int32_t rows);
  // Starts a subpath at (x, y), origin already subtracted; alpha forced to 255.
  void moveTo(int32_t x, int32_t y, uint32_t colour);
  // Coloured edge to the absolute point (x, y) (1/128 pixel).
  void lineTo(int32_t x, int32_t y, uint32_t colour);
  // Cells of a piece inside one pixel row, colour0 at (x0, y0), colour1 at
  // (x1, y1).
  bool addSegment(WideScanRow<ColorCell>& row, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour0,
                  uint32_t colour1);
  static void prepareRow(WideScanRow<ColorCell>& row);
  // Fill rows max(firstRow, 0) .. min(rows, height, endRow) - 1.
  void fillRgba(Raster32& target, int32_t firstRow, int32_t endRow);
  void fillGray(Raster16& target, int32_t firstRow, int32_t endRow);

  int32_t startX, startY;
  uint32_t startColour;
  int32_t currentX, currentY;
  uint32_t currentColour;
  WideScanRow<ColorCell>* rows;
  int32_t rowsUsed;
  int32_t rowsAllocated;
  int32_t originX, originY;

 private:
  bool addCells(WideScanRow<ColorCell>& row, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c0, uint32_t c1,
                bool reversed);
  void dropAllRows();
  // Empties the rows that hold cells, not the whole array: a mesh fills
  // thousands of small shapes into one tall converter.
  void emptyDirtyRows();
  // Rows that received cells since the last reset (lo > hi: none).
  int32_t dirtyLo_ = 1, dirtyHi_ = 0;
};

class ShadeScanConverter {
 public:
  ShadeScanConverter() { init(); }
  ~ShadeScanConverter() { release(); }
  ShadeScanConverter(const ShadeScanConverter&) = delete;
  ShadeScanConverter& operator=(const ShadeScanConverter&) = delete;

  void init();
  void release();
  // rows <= 0 empties the converter; otherwise sets origin and row count,
  // growing the row array (callers empty the rows of the previous polygon
  // with clear first).
  void reset(int32_t originX, int32_t originY, int32_t rows);
  // Empties the used rows and drops the points; keeps allocations.
  void clear();
  // Starts a polygon at (x, y) relative to the origin with a shade.
  void moveTo(int32_t x, int32_t y, int32_t shade);
  // Edge to the absolute point (x, y) with the shade running linearly.
  void lineTo(int32_t x, int32_t y, int32_t shade);
  bool addSegment(WideScanRow<ShadeCell>& row, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t shade0,
                  int32_t shade1);
  static void prepareRow(WideScanRow<ShadeCell>& row);
  void fillRgbaFromTable(Raster32& target, const uint32_t table[256]);
  void fillGrayFromTable(Raster16& target, const uint8_t table[256]);
  // Raises mask bytes to the shade under coverage, limited by `limit` (may
  // be null) at the same position.
  void fillShadeMask(Raster8& mask, const Raster8* limit);

  int32_t startX, startY;
  int32_t currentX, currentY;
  int32_t startShade, currentShade;
  WideScanRow<ShadeCell>* rows;
  int32_t rowsUsed;
  int32_t rowsAllocated;
  int32_t originX, originY;

 private:
  void dropAllRows();
};

}  // namespace vex
