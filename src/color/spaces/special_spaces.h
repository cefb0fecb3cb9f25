// The colour spaces that convert through another one: Indexed (an index
// through a lookup table into its base), Separation and DeviceN (a tint
// transform into their alternate) and Pattern (its underlying space, when it
// has one).
#pragma once

#include <memory>

#include "base/fixed26.h"
#include "base/mem_block.h"
#include "base/status.h"
#include "color/color_space.h"
#include "color/functions/pdf_function.h"

namespace vex {

struct ColorSpaceBuild;
struct PdfArray;

// A tint-transform output as a component of the alternate: the nearest
// whole number for Lab, else 0-255 (255 from 1.0 up, 0 at or below 0).
int32_t tintToComponent(Fixed26 v, bool labRule);

class IndexedSpace : public ColorSpace {
 public:
  IndexedSpace(ColorSpace* b, int32_t hi) : ColorSpace(CS_INDEXED, 1), base(b), hival(hi) {}
  // [/Indexed base hival lookup] (also /I). hival is kept within 0..255;
  // the lookup always holds (hival + 1) x baseCount bytes, 255 where the
  // file gives none.
  static Status create(const PdfArray* array, ColorSpaceBuild* build, ColorSpace** out);

  uint8_t toGray(const ColorValue& colour) const override;
  void toBgra(const ColorValue& colour, uint8_t* out) const override;
  void toCmyk(const ColorValue& colour, ColorValue* out) const override;
  void convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const override;
  void rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const override;
  bool isGrayFamily() const override { return base->isGrayFamily(); }
  bool isRgbFamily() const override { return base->isRgbFamily(); }
  bool isCmykFamily() const override { return base->isCmykFamily(); }
  bool isLab() const override { return base->isLab(); }

  // The base colour of an index (clamped to 0..hival).
  void baseColour(int32_t index, ColorValue* colour) const;

  int32_t baseCount = 0;
  std::unique_ptr<ColorSpace> base;
  int32_t hival;
  MemBlock<uint8_t> lookup;
};

// What Separation and DeviceN share: the alternate space and the tint
// transform. A colour (or a row pixel) becomes the function's inputs, its
// outputs (zeroed first) become the alternate's components.
class TintSpace : public ColorSpace {
 public:
  uint8_t toGray(const ColorValue& colour) const override;
  void toBgra(const ColorValue& colour, uint8_t* out) const override;
  void toCmyk(const ColorValue& colour, ColorValue* out) const override;
  void initialColour(ColorValue* out) const override;
  void convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const override;
  void rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const override;
  bool isGrayFamily() const override { return alternate->isGrayFamily(); }
  bool isRgbFamily() const override { return alternate->isRgbFamily(); }
  bool isCmykFamily() const override { return alternate->isCmykFamily(); }

  std::unique_ptr<ColorSpace> alternate;
  std::unique_ptr<PdfFunction> tintTransform;

 protected:
  TintSpace(ColorSpaceKind k, int32_t components) : ColorSpace(k, components) {}
  // Items 2 and 3 of the array: the alternate space and the tint transform.
  Status buildParts(const PdfArray* array, ColorSpaceBuild* build);
  // The function inputs of a single colour and of a row pixel.
  virtual void colourInputs(const ColorValue& colour, Fixed26* in) const = 0;
  virtual void pixelInputs(const uint8_t* pixel, Fixed26* in) const = 0;
  // The alternate's colour for the inputs; labRule maps outputs to whole
  // numbers for a Lab alternate.
  void alternateColour(const Fixed26* in, bool labRule, ColorValue* colour) const;
  uint32_t rowPixel(const uint8_t* pixel) const;
};

class SeparationSpace : public TintSpace {
 public:
  SeparationSpace() : TintSpace(CS_SEPARATION, 1) {}
  // [/Separation name alternate tintTransform].
  static Status create(const PdfArray* array, ColorSpaceBuild* build, ColorSpace** out);
  bool isLab() const override { return alternate->isLab(); }

  MemBlock<char> colorantName;

 protected:
  // The tint t (0-255) enters as t / 256.
  void colourInputs(const ColorValue& colour, Fixed26* in) const override;
  void pixelInputs(const uint8_t* pixel, Fixed26* in) const override;
};

class DeviceNSpace : public TintSpace {
 public:
  explicit DeviceNSpace(int32_t colorants) : TintSpace(CS_DEVICE_N, colorants) {}
  // [/DeviceN names alternate tintTransform attributes?]; more than 16
  // colorants are refused.
  static Status create(const PdfArray* array, ColorSpaceBuild* build, ColorSpace** out);
  // Rows keep the last four pixels when the tint transform takes 4 inputs.
  void convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const override;

  MemBlock<char> colorantNames[kMaxColorComponents];
  int32_t complete = 0;

 protected:
  // Components enter as c / 255; row bytes as b x 263172 (255 just under 1.0).
  void colourInputs(const ColorValue& colour, Fixed26* in) const override;
  void pixelInputs(const uint8_t* pixel, Fixed26* in) const override;
};

class PatternSpace : public ColorSpace {
 public:
  explicit PatternSpace(ColorSpace* under) : ColorSpace(CS_PATTERN, 0), underlying(under) {}

  uint8_t toGray(const ColorValue& colour) const override;
  void toBgra(const ColorValue& colour, uint8_t* out) const override;
  void toCmyk(const ColorValue& colour, ColorValue* out) const override;
  void convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const override;
  void rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const override;
  int32_t bytesPerPixel() const override { return underlying ? underlying->bytesPerPixel() : 0; }
  bool isGrayFamily() const override { return underlying && underlying->isGrayFamily(); }
  bool isRgbFamily() const override { return underlying && underlying->isRgbFamily(); }
  bool isCmykFamily() const override { return underlying && underlying->isCmykFamily(); }
  bool isLab() const override { return underlying && underlying->isLab(); }

  std::unique_ptr<ColorSpace> underlying;
};

}  // namespace vex
