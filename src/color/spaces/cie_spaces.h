// The CIE-based colour spaces: CalGray (kept, converted as DeviceGray),
// CalRGB (gamma, matrix, white and black point, adapted to D65 and encoded
// as sRGB; rows as DeviceRGB), Lab (integer conversion through a
// white-normalised XYZ-to-sRGB matrix and a square-root output curve) and
// ICCBased (its alternate of N components, or the device space of N).
#pragma once

#include <memory>

#include "base/fixed26.h"
#include "base/status.h"
#include "color/spaces/device_spaces.h"

namespace vex {

struct ColorSpaceBuild;
struct PdfArray;

class CalGraySpace : public DeviceGraySpace {
 public:
  CalGraySpace() : DeviceGraySpace(CS_CAL_GRAY) {}
  // [/CalGray dict]: null unless item 1 is a dictionary.
  static CalGraySpace* create(const PdfArray* array, ColorSpaceBuild* build);

  Fixed26 whitePoint[3] = {FIXED26_ONE, FIXED26_ONE, FIXED26_ONE};
  Fixed26 blackPoint[3] = {0, 0, 0};
  Fixed26 gamma = FIXED26_ONE;
};

// The inverse of CIE lightness with a white of 1 (x / 903.3 up to 8).
double lightnessToY(double x);

class CalRgbSpace : public DeviceRgbSpace {
 public:
  CalRgbSpace() : DeviceRgbSpace(CS_CAL_RGB) {}
  static CalRgbSpace* create(const PdfArray* array, ColorSpaceBuild* build);

  uint8_t toGray(const ColorValue& colour) const override;
  void toBgra(const ColorValue& colour, uint8_t* out) const override;
  void toCmyk(const ColorValue& colour, ColorValue* out) const override;

  double gammaTable[3][256];
  double blackScale[3] = {1, 1, 1};
  int32_t skipBlack = 1;
  int32_t skipWhite = 1;
  double whiteX = 1.0;
  double whiteZ = 1.0;
  double blackPoint[3] = {0, 0, 0};
  double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // XA YA ZA XB YB ZB XC YC ZC

 private:
  void prepare(const double gamma[3]);
};

// The output curve of Lab: 0 at or below 0, 255 from 4065 up, else the
// integer square root of 16 x sum.
uint8_t labOutputByte(int32_t sum);

class LabSpace : public ColorSpace {
 public:
  LabSpace() : ColorSpace(CS_LAB, 3) {}
  static LabSpace* create(const PdfArray* array, ColorSpaceBuild* build);

  uint8_t toGray(const ColorValue& colour) const override;
  void toBgra(const ColorValue& colour, uint8_t* out) const override;
  void toCmyk(const ColorValue& colour, ColorValue* out) const override;
  void rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const override;
  void convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const override;
  bool isLab() const override { return true; }

  Fixed26 whitePoint[3] = {FIXED26_ONE, FIXED26_ONE, FIXED26_ONE};
  Fixed26 blackPoint[3] = {0, 0, 0};
  Fixed26 range[4] = {fixedFromInt(-100), fixedFromInt(100), fixedFromInt(-100), fixedFromInt(100)};
  int32_t coefficients[9] = {};  // rows R, G, B; 12 fraction bits

 protected:
  // Row bytes L8, a8, b8 as L = L8 x 100 / 255, a = a8 - 128, b = b8 - 128.
  void pixelColour(const uint8_t* pixel, ColorValue* colour) const override;

 private:
  void prepare();
};

class IccBasedSpace : public ColorSpace {
 public:
  IccBasedSpace(int32_t components, ColorSpace* alt) : ColorSpace(CS_ICC_BASED, components), alternate(alt) {}
  // [/ICCBased stream]: null without N or for N outside 1..16; an Alternate
  // of another component count than N gives way to the device space of N,
  // and null when N has none (2, or above 4); limit when the Alternate leads
  // back into a cycle.
  static Status create(const PdfArray* array, ColorSpaceBuild* build, ColorSpace** out);

  uint8_t toGray(const ColorValue& colour) const override { return alternate->toGray(colour); }
  void toBgra(const ColorValue& colour, uint8_t* out) const override { alternate->toBgra(colour, out); }
  void toCmyk(const ColorValue& colour, ColorValue* out) const override { alternate->toCmyk(colour, out); }
  // Rows go through the alternate's own row converters when it reads pixels
  // of componentCount bytes, else one colour at a time, so that a row never
  // gives more pixels than componentCount bytes each make.
  void rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const override;
  void convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const override;
  bool isDeviceCmyk() const override { return alternate->isDeviceCmyk(); }
  bool isGrayFamily() const override { return alternate->isGrayFamily(); }
  bool isRgbFamily() const override { return alternate->isRgbFamily(); }
  bool isCmykFamily() const override { return alternate->isCmykFamily(); }
  bool isLab() const override { return alternate->isLab(); }

  std::unique_ptr<ColorSpace> alternate;
  Fixed26 rangeMin[4] = {0, 0, 0, 0};
  Fixed26 rangeMax[4] = {FIXED26_ONE, FIXED26_ONE, FIXED26_ONE, FIXED26_ONE};
};

}  // namespace vex
