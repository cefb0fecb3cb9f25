// Function-based shadings (type 1): every covered pixel is mapped back into
// the Domain and the function evaluated there.
#include "color/functions/pdf_function.h"
#include "color/shadings/shade_pixels.h"
#include "color/shadings/shading_types.h"
#include "color/value_reading.h"
#include "document/file/value_readers.h"

namespace vex {

// Nothing is tabulated, as the function has two inputs; it is kept and run for each covered pixel.
// Missing keys, or a Domain of fewer than four items, leave the members at their earlier values.
void ShadingFunctionBased::load() {
  if (loaded) return;
  loaded = 1;
  loadBase();
  // The keys are read from a dictionary or a stream's dictionary alike.
  const PdfDict* d = dict();
  if (d == nullptr) return;
  PdfValue holder;
  const PdfArray* a = readArray(document, dictFind(d, "Domain"), &holder);
  if (a != nullptr && a->count >= 4)
    for (int32_t i = 0; i < 4; ++i) domain[i] = readFixed(document, &a->items[i]);
  const PdfObject* m = dictFind(d, "Matrix");
  if (m != nullptr) readMatrixArray(document, &matrix, m);
  functions.read(document, dictFind(d, "Function"));
}

// The Domain bounds are inclusive. A point beyond them, or a shading without colour space or
// functions, gives 0, whose zero alpha makes the pixel clear; Background plays no part.
uint32_t ShadingFunctionBased::colorAt(const FixedPoint& p) const {
  if (p.x < domain[0] || p.x > domain[1] || p.y < domain[2] || p.y > domain[3]) return 0;
  if (!colorSpace || functions.empty()) return 0;
  const Fixed26 in[2] = {p.x, p.y};
  // Cleared for each call, so a component whose function is missing does not pick up a value from
  // the previous pixel.
  Fixed26 slots[kShadingOutputSlots] = {};
  functions.evaluate(in, slots);
  ColorValue c;
  const int32_t n = colorSpace->componentCount < kMaxColorComponents ? colorSpace->componentCount : kMaxColorComponents;
  for (int32_t i = 0; i < n; ++i) c.c[i] = componentByte(slots[i]);
  uint8_t bgra[4] = {0, 0, 0, 255};
  colorSpace->toBgra(c, bgra);
  return bgraWord(bgra) | 0xFF000000u;
}

template <bool Gray, class Target>
int32_t ShadingFunctionBased::paint(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Target& target) {
  if (!shadepx::sameSize(mask, target)) return 0;
  Matrix map = ctm;
  invertMatrix(map);
  // The pixel goes back through the CTM into shading space, then back through Matrix into the
  // Domain, so both are inverted and joined once, ahead of the loops.
  Matrix inverse = matrix;
  invertMatrix(inverse);
  concatMatrix(map, inverse);
  const int32_t bpp = shadepx::pixelBytes(target);
  for (int32_t r = 0; r < target.height; ++r) {
    const uint8_t* m = mask.rowAt(r);
    uint8_t* px = target.rowAt(r);
    for (int32_t c = 0; c < target.width; ++c, px += bpp) {
      if (m[c] == 0) continue;
      // Each position is mapped afresh from whole pixel numbers, so no rounding error builds up
      // along a row.
      FixedPoint p = {fixedFromInt(origin[0] + c), fixedFromInt(origin[1] + r)};
      mapPoint(map, p);
      const uint32_t k = colorAt(p);
      // An opaque colour at coverage 128 gets alpha 127, from 255 * 128 / 256 rounded down.
      shadepx::store(target, px, k, ((k >> 24) * m[c]) >> 8);
    }
  }
  return 1;
}

int32_t ShadingFunctionBased::paintRgba(const Matrix& ctm, const int32_t origin[2], const Raster8& mask,
                                        Raster32& target) {
  return paint<false>(ctm, origin, mask, target);
}

int32_t ShadingFunctionBased::paintGray(const Matrix& ctm, const int32_t origin[2], const Raster8& mask,
                                        Raster16& target) {
  return paint<true>(ctm, origin, mask, target);
}

}  // namespace vex
