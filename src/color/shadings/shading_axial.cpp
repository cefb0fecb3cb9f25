// Axial shadings (type 2) and the 256-entry colour table that axial and
// radial shadings share: the function runs 256 times at load, painting
// projects every covered pixel onto the axis and picks a table entry.
#include "color/functions/pdf_function.h"
#include "color/shadings/shade_pixels.h"
#include "color/shadings/shading_types.h"
#include "color/value_reading.h"
#include "document/file/value_readers.h"

namespace vex {

namespace {

// Accepts a direct or referenced boolean; null or another kind counts as false. holder must stay
// in scope because v may point into it.
int32_t readBool(PdfDocument* doc, const PdfObject* v) {
  PdfValue holder;
  if (v != nullptr && v->kind == KIND_REF) {
    holder = resolvedCopy(doc, v);
    v = holder.get();
  }
  return v != nullptr && v->kind == KIND_BOOL && v->boolValue != 0 ? 1 : 0;
}

}  // namespace

// A missing or too short Domain or Extend leaves the members at their earlier values. The tables
// are built in every case, even without a dictionary, so lookup has entries to read.
void ShadeTable::read(PdfDocument* doc, const PdfDict* d, const ColorSpace* space) {
  if (d != nullptr) {
    PdfValue holder;
    const PdfArray* a = readArray(doc, dictFind(d, "Domain"), &holder);
    if (a != nullptr && a->count >= 2) {
      domain0 = readFixed(doc, &a->items[0]);
      domain1 = readFixed(doc, &a->items[1]);
    }
    functions.read(doc, dictFind(d, "Function"));
    PdfValue extendHolder;
    const PdfArray* e = readArray(doc, dictFind(d, "Extend"), &extendHolder);
    if (e != nullptr && e->count >= 2) {
      extend0 = readBool(doc, &e->items[0]);
      extend1 = readBool(doc, &e->items[1]);
    }
  }
  build(space);
}

void ShadeTable::build(const ColorSpace* space) {
  // The output slots are cleared once: a missing function leaves zeros.
  Fixed26 slots[kShadingOutputSlots] = {};
  int32_t n = space != nullptr ? space->componentCount : 0;
  if (n > kMaxColorComponents) n = kMaxColorComponents;
  // 128 bits keep both the difference of two extreme Domain values and its product with k from
  // overflowing.
  const __int128 span = static_cast<__int128>(domain1) - domain0;
  for (int32_t k = 0; k < 256; ++k) {
    // Dividing by 255 makes entry 0 fall exactly on domain0 and entry 255 exactly on domain1. For
    // a Domain of 0 to 1, entry 51 is evaluated at 0.2.
    const Fixed26 t = static_cast<Fixed26>(domain0 + (static_cast<__int128>(k) * span) / 255);
    const Fixed26 in[2] = {t, 0};
    if (!functions.empty()) functions.evaluate(in, slots);
    ColorValue c;
    for (int32_t i = 0; i < n; ++i) c.c[i] = componentByte(slots[i]);
    uint8_t bgra[4] = {0, 0, 0, 255};
    if (space != nullptr) {
      space->toBgra(c, bgra);
      grayTable[k] = space->toGray(c);
    }
    colorTable[k] = bgraWord(bgra) | 0xFF000000u;
  }
}

// The ends belong to the axis: s of exactly 0 or 1.0 is inside even without Extend.
bool ShadeTable::outside(Fixed26 s) const {
  return (s < 0 && !extend0) || (s > FIXED26_ONE && !extend1);
}

// Clamps first, then rounds to the nearest entry: s = 0.5 gives 127.5 + 0.5, so entry 128. The
// clamp also gives extended areas the end colours.
int32_t ShadeTable::index(Fixed26 s) {
  if (s >= FIXED26_ONE) return 255;
  if (s <= 0) return 0;
  return static_cast<int32_t>((s * 255 + FIXED26_HALF) >> 26);
}

uint32_t ShadeTable::lookup(Fixed26 s, uint32_t backgroundWord) const {
  return outside(s) ? backgroundWord : colorTable[index(s)];
}

namespace {

// Picks the right shift that keeps squares of axis lengths in range. In Fixed26 the limits are
// 256, 65536 and 16777216 units, so a length of 400 gives 8.
int32_t magnitudeClass(Fixed26 v) {
  if (v < (int64_t(1) << 34)) return 0;
  if (v < (int64_t(1) << 42)) return 8;
  if (v < (int64_t(1) << 50)) return 16;
  return 24;
}

Fixed26 absFixed(Fixed26 v) { return v < 0 ? fixedWrapNeg(v) : v; }

}  // namespace

void ShadingAxial::load() {
  if (loaded) return;
  loaded = 1;
  loadBase();
  const PdfDict* d = dict();
  if (d != nullptr) {
    PdfValue holder;
    const PdfArray* a = readArray(document, dictFind(d, "Coords"), &holder);
    if (a != nullptr && a->count >= 4) {
      x0 = readFixed(document, &a->items[0]);
      y0 = readFixed(document, &a->items[1]);
      x1 = readFixed(document, &a->items[2]);
      y1 = readFixed(document, &a->items[3]);
    }
  }
  axisDx = fixedWrapSub(x1, x0);
  axisDy = fixedWrapSub(y1, y0);
  // Needs the colorSpace set by loadBase, since every table entry is converted here and not while
  // painting.
  table.read(document, d, colorSpace.get());
  const int32_t cx = magnitudeClass(absFixed(axisDx)), cy = magnitudeClass(absFixed(axisDy));
  axisShift = cx > cy ? cx : cy;
  if (axisDx == 0 && axisDy == 0) {
    // Start and end coincide: a scale of 0 makes every parameter 0, so the whole area takes table
    // entry 0.
    axisScale = 0;
    axisShift = 0;
  } else if (x0 == x1) {
    // 2^52 divided by a Fixed26 value is its reciprocal in Fixed26. For an axis 200 long the scale
    // is 1/200, and a point 50 along it gets a parameter of about 0.25.
    axisScale = (int64_t(1) << 52) / axisDy;
    axisShift = 0;
  } else if (y0 == y1) {
    axisScale = (int64_t(1) << 52) / axisDx;
    axisShift = 0;
  } else {
    // A slanted axis needs 1 / (dx² + dy²). For an axis of (300, 400) the shift is 8, so the
    // squares of 1.171875 and 1.5625 sum to about 3.815 and the scale is about 0.262.
    const Fixed26 a = fixedShiftRight(absFixed(axisDx), static_cast<unsigned>(axisShift));
    const Fixed26 b = fixedShiftRight(absFixed(axisDy), static_cast<unsigned>(axisShift));
    const Fixed26 l = fixedWrapAdd(fixedMul(a, a), fixedMul(b, b));
    // The squares of a very short axis can vanish in Fixed26; the largest scale then replaces a
    // division by zero.
    axisScale = l == 0 ? FIXED26_MAX : (int64_t(1) << 52) / l;
  }
}

// Projects the point on the axis: 0 at the start, 1.0 at the end, beyond that range outside. The
// branches must match those in load, because axisScale is a reciprocal length for upright and
// level axes but a reciprocal squared length for slanted ones.
Fixed26 ShadingAxial::axisParameter(Fixed26 x, Fixed26 y) const {
  const Fixed26 px = fixedWrapSub(x, x0), py = fixedWrapSub(y, y0);
  if (axisShift != 0) {
    const unsigned k = static_cast<unsigned>(axisShift);
    const Fixed26 dx = fixedShiftRight(axisDx, k), dy = fixedShiftRight(axisDy, k);
    // The axis was shifted once before the products, and this second shift matches the squared
    // lengths in load. Halfway along (300, 400) the sum is about 488.28, shifted 1.907, times
    // 0.262 gives 0.5.
    const Fixed26 dot = fixedShiftRight(fixedWrapAdd(fixedMul(dx, px), fixedMul(dy, py)), k);
    return fixedMul(dot, axisScale);
  }
  if (x0 == x1 && y0 != y1) return fixedMul(py, axisScale);
  if (y0 == y1) return fixedMul(px, axisScale);
  return fixedMul(fixedWrapAdd(fixedMul(axisDx, px), fixedMul(axisDy, py)), axisScale);
}

template <bool Gray, class Target>
int32_t ShadingAxial::paint(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Target& target) {
  if (!shadepx::sameSize(mask, target)) return 0;
  // An all-zero matrix has no inverse to walk the pixels with, so the target is left alone.
  if (ctm.a == 0 && ctm.b == 0 && ctm.c == 0 && ctm.d == 0) return 0;
  Matrix inverse = ctm;
  invertMatrix(inverse);
  shadepx::PixelWalk walk(inverse, origin);
  walk.run(mask, target, shadepx::pixelBytes(target), [&](uint32_t m, uint8_t* px, Fixed26 x, Fixed26 y) {
    if (m == 0) return;
    const uint32_t w = table.lookup(axisParameter(x, y), background);
    // Coverage times the word's alpha, divided by 256: full coverage of an opaque colour stores
    // 254. A word of 0, from outside the axis without Background, stores a clear pixel.
    shadepx::store(target, px, w, (m * (w >> 24)) >> 8);
  });
  return 1;
}

int32_t ShadingAxial::paintRgba(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster32& target) {
  return paint<false>(ctm, origin, mask, target);
}

int32_t ShadingAxial::paintGray(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster16& target) {
  return paint<true>(ctm, origin, mask, target);
}

}  // namespace vex
