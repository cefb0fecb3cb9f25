// The device colour spaces: DeviceGray, DeviceRGB, and DeviceCMYK converted
// to RGB either by a fixed 16-corner formula or through the loaded CMYK
// table. All conversions are integer-only.
#pragma once

#include "color/color_space.h"

namespace vex {

// (306 R + 601 G + 117 B) >> 10: gray from RGB wherever the engine needs it.
inline uint8_t grayFromRgb(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint8_t>((306u * r + 601u * g + 117u * b) >> 10);
}

// The DeviceRGB CMYK rule on the low bytes: K = 255 - max, C, M, Y =
// 255 - channel - K.
void rgbToCmyk(uint8_t r, uint8_t g, uint8_t b, ColorValue* out);

// Gray and CMYK of spaces that compute them from their own BGRA result.
uint8_t grayThroughBgra(const ColorSpace& space, const ColorValue& colour);
void cmykThroughBgra(const ColorSpace& space, const ColorValue& colour, ColorValue* out);

class DeviceGraySpace : public ColorSpace {
 public:
  DeviceGraySpace() : ColorSpace(CS_DEVICE_GRAY, 1) {}
  uint8_t toGray(const ColorValue& colour) const override;
  void toBgra(const ColorValue& colour, uint8_t* out) const override;
  void toCmyk(const ColorValue& colour, ColorValue* out) const override;
  void rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const override;
  bool isGrayFamily() const override { return true; }
  void convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const override;

 protected:
  explicit DeviceGraySpace(ColorSpaceKind k) : ColorSpace(k, 1) {}
};

class DeviceRgbSpace : public ColorSpace {
 public:
  DeviceRgbSpace() : ColorSpace(CS_DEVICE_RGB, 3) {}
  uint8_t toGray(const ColorValue& colour) const override;
  void toBgra(const ColorValue& colour, uint8_t* out) const override;
  void toCmyk(const ColorValue& colour, ColorValue* out) const override;
  void rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const override;
  bool isRgbFamily() const override { return true; }
  void convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const override;

 protected:
  explicit DeviceRgbSpace(ColorSpaceKind k) : ColorSpace(k, 3) {}
};

// What both DeviceCMYK classes share: gray, CMYK, the initial colour and the
// family answers.
class CmykSpaceBase : public ColorSpace {
 public:
  uint8_t toGray(const ColorValue& colour) const override;
  void toCmyk(const ColorValue& colour, ColorValue* out) const override;
  void initialColour(ColorValue* out) const override;
  void rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const override;
  bool isDeviceCmyk() const override { return true; }
  bool isCmykFamily() const override { return true; }

 protected:
  explicit CmykSpaceBase(ColorSpaceKind k) : ColorSpace(k, 4) {}
};

class DeviceCmykSpace : public CmykSpaceBase {
 public:
  DeviceCmykSpace() : CmykSpaceBase(CS_DEVICE_CMYK) {}
  void toBgra(const ColorValue& colour, uint8_t* out) const override;
  void convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const override;
};

class DeviceCmykTableSpace : public CmykSpaceBase {
 public:
  DeviceCmykTableSpace() : CmykSpaceBase(CS_DEVICE_CMYK_TABLE) {}
  void toBgra(const ColorValue& colour, uint8_t* out) const override;
  void convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const override;
};

// The formula's single-colour conversion: B, G, R, 255 into out. White gives
// 254, 254, 254 (the corner weights sum to about 254).
void cmykToBgra(int32_t c, int32_t m, int32_t y, int32_t k, uint8_t* out);

// A new DeviceCMYK object of the class in force now (the table class while a
// table is loaded); it keeps that class for life.
ColorSpace* newDeviceCmyk();

// The two static DeviceCMYK objects.
ColorSpace* deviceCmykFormula();
ColorSpace* deviceCmykTable();

}  // namespace vex
