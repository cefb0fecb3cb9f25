// Shadings: the base record every shading type shares (ColorSpace,
// Background, BBox), the factory that picks the class by ShadingType, and
// the painting contract the render devices rely on: a paint gets the CTM,
// the device pixel of the target's first pixel, a coverage mask and a
// zero-filled target of the mask's size, and leaves colour and alpha there.
#pragma once

#include <cstdint>
#include <memory>

#include "base/geometry.h"
#include "base/pdf_value.h"
#include "color/color_space.h"
#include "document/services/color_services.h"

namespace vex {

class PdfDocument;
class PdfFunction;
class Raster8;
class Raster16;
class Raster32;

enum ShadingKind : int32_t {
  SHADING_FUNCTION_BASED = 1,
  SHADING_AXIAL = 2,
  SHADING_RADIAL = 3,
  SHADING_FREE_GOURAUD = 4,
  SHADING_LATTICE_GOURAUD = 5,
  SHADING_COONS = 6,
  SHADING_TENSOR = 7,
};

class PdfShading : public PdfShadingBase {
 public:
  PdfShading(int32_t type, PdfDocument* doc) : shadingType(type), document(doc) { rectSetEmpty(bbox); }
  PdfShading(const PdfShading&) = delete;
  PdfShading& operator=(const PdfShading&) = delete;
  ~PdfShading() override = default;

  // Reads the keys once; later calls return at once (also after a failure).
  virtual void load() = 0;
  // 1 when the target was painted, 0 when nothing was done.
  virtual int32_t paintRgba(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster32& target) = 0;
  virtual int32_t paintGray(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster16& target) = 0;

  // The dictionary of the shading (a stream's dictionary), or null.
  const PdfDict* dict() const;
  bool isStream() const { return object.kind() == KIND_STREAM; }

  int32_t shadingType;
  int32_t loaded = 0;
  PdfDocument* document;
  PdfValue object;
  std::unique_ptr<ColorSpace> colorSpace;
  int32_t hasBackground = 0;
  uint32_t background = 0;  // 0xAARRGGBB, alpha 255; 0 without Background
  uint8_t backgroundGray = 0;
  FixedRect bbox;

 protected:
  // The common keys: ColorSpace, Background, BBox.
  void loadBase();
};

// A new shading of the class its ShadingType names (not loaded), or null for
// a value that is no dictionary or stream or has no ShadingType 1 to 7.
PdfShading* createShading(PdfDocument* doc, const PdfObject* value);

// A function component in Fixed26 to a byte: 255 from 1.0, 0 at or below 0,
// else rounded to nearest.
inline int32_t componentByte(Fixed26 v) {
  if (v >= FIXED26_ONE) return 255;
  if (v <= 0) return 0;
  return static_cast<int32_t>((v * 255 + FIXED26_HALF) >> 26);
}

// The gray of a colour word: (306 R + 601 G + 117 B) >> 10.
inline uint32_t grayOfWord(uint32_t w) {
  return (306u * ((w >> 16) & 0xFF) + 601u * ((w >> 8) & 0xFF) + 117u * (w & 0xFF)) >> 10;
}

// The functions of a Function entry: an array gives one per item (an item
// that makes none stays null), any other present value one function, absent
// none. Owned by the caller.
struct ShadingFunctions {
  ShadingFunctions() = default;
  ShadingFunctions(const ShadingFunctions&) = delete;
  ShadingFunctions& operator=(const ShadingFunctions&) = delete;
  ~ShadingFunctions() { clear(); }
  void read(PdfDocument* doc, const PdfObject* value);
  void clear();
  // With one function: its outputs. With several: function i writes its
  // outputs from slot i on, so slot i ends with function i's first output.
  // out holds kMaxFunctionValues + kMaxFunctionValues slots; null entries
  // are skipped.
  void evaluate(const Fixed26* in, Fixed26* out) const;
  bool empty() const { return count == 0; }

  PdfFunction** functions = nullptr;
  int32_t count = 0;
};

// Slots evaluate may write into: one function's outputs beyond the last
// function's position.
constexpr int32_t kShadingOutputSlots = 2 * 16;

}  // namespace vex
