/*
 * Rasterises a path into a packed byte mask and measures such masks, taking 255 as a fully covered
 * pixel.
 */
#include "outline_mask.h"

#include <cstdlib>

#include "raster/raster8.h"
#include "raster/scan_converter.h"

namespace vex {

std::vector<uint8_t> outlineMask(const PathData& path, int32_t pixelsPerUnit, int32_t width, int32_t height) {
  std::vector<uint8_t> out(static_cast<size_t>(width) * height, 0);
  if (!path.nodes || path.count == 0) return out;
  PathData scaled;
  pathInit(scaled);
  // Scaling works on a copy, so the caller's path keeps its coordinates.
  copyPath(path, scaled);
  const Matrix m = {fixedFromInt(pixelsPerUnit), 0, 0, fixedFromInt(pixelsPerUnit), 0, 0};
  transformPath(scaled, m);
  ScanConverter sc;
  sc.clear();
  sc.reset(0, 0, height);
  sc.setColumnLimit(width);
  sc.addPath(scaled, 0);
  Raster8 mask;
  // If init fails, the mask stays all zero, as for an empty path.
  if (mask.init(width, height)) {
    sc.renderMaskNonZero(mask);
    for (int32_t y = 0; y < height; y++)
      for (int32_t x = 0; x < width; x++) out[static_cast<size_t>(y) * width + x] = mask.rowAt(y)[x];
  }
  pathReset(scaled);
  return out;
}

double relativeDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double diff = 0, area = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) {
    diff += std::abs(int(a[i]) - int(b[i]));
    area += b[i];
  }
  // With no coverage in b, the result is 0 if nothing differs, otherwise 1. For a = {255, 0} and b
  // = {255, 255} it is 255 / 510 = 0.5.
  return area > 0 ? diff / area : (diff > 0 ? 1.0 : 0.0);
}

double maskArea(const std::vector<uint8_t>& m) {
  double s = 0;
  for (uint8_t v : m) s += v;
  return s / 255.0;
}

}  // namespace vex
