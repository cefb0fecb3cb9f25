// The colour-space interface every colour of the engine passes through: a
// colour value (up to 16 components) becomes a gray byte, a BGRA pixel or
// CMYK numbers, and rows of packed 8-bit samples become 32-bit pixels or
// gray-and-alpha pairs. Also the shared spaces that live for the whole run.
#pragma once

#include <cstdint>

#include "document/services/color_services.h"

namespace vex {

class PdfDocument;
struct PdfObject;

constexpr int32_t kMaxColorComponents = 16;

// Components on the scale of their space: 0-255 for the device, calibrated,
// Separation and DeviceN spaces, whole numbers for Lab (L 0..100, a and b
// signed) and for an Indexed index. A space reads only its first
// componentCount entries (DeviceCMYK's toCmyk copies all of them).
struct ColorValue {
  int32_t c[kMaxColorComponents] = {};
};

enum ColorSpaceKind : int32_t {
  CS_DEVICE_GRAY = 1,
  CS_CAL_GRAY = 2,
  CS_DEVICE_RGB = 3,
  CS_CAL_RGB = 4,
  CS_DEVICE_CMYK = 5,  // by formula
  CS_LAB = 6,
  CS_ICC_BASED = 7,
  CS_INDEXED = 8,
  CS_SEPARATION = 9,
  CS_DEVICE_N = 10,
  CS_PATTERN = 11,
  CS_DEVICE_CMYK_TABLE = 12,
};

// Number of output pixels a row call writes for length input bytes of
// bytesPerPixel each, converting every step-th pixel: only whole pixels are
// read, so a partial pixel at the end of the input gives nothing.
int32_t rowPixelCount(int32_t length, int32_t bytesPerPixel, int32_t step);

// A row pixel word from the four bytes toBgra writes (B, G, R, A).
inline uint32_t bgraWord(const uint8_t bgra[4]) {
  return static_cast<uint32_t>(bgra[0]) | static_cast<uint32_t>(bgra[1]) << 8 |
         static_cast<uint32_t>(bgra[2]) << 16 | static_cast<uint32_t>(bgra[3]) << 24;
}
// 0xFF000000 | R << 16 | G << 8 | B.
inline uint32_t opaqueWord(uint32_t r, uint32_t g, uint32_t b) {
  return 0xFF000000u | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// The document keeps colour spaces through ColorSpaceBase (deleting them and
// asking their family); everything else is here.
class ColorSpace : public ColorSpaceBase {
 public:
  ColorSpace(ColorSpaceKind k, int32_t components) : kind(k), componentCount(components) {}
  // Releases what the space owns (nested spaces, functions, tables).
  ~ColorSpace() override = default;

  virtual uint8_t toGray(const ColorValue& colour) const = 0;
  // Writes B, G, R, A into out (4 bytes). The CMYK table class writes
  // nothing for a colour outside its grid or when no table is loaded.
  virtual void toBgra(const ColorValue& colour, uint8_t* out) const = 0;
  // C, M, Y, K on the 0-255 scale in out->c[0..3].
  virtual void toCmyk(const ColorValue& colour, ColorValue* out) const = 0;
  // The first four components of the space's initial colour.
  virtual void initialColour(ColorValue* out) const;

  // Rows of packed 8-bit samples, componentCount bytes per pixel (one index
  // or tint byte for Indexed and Separation); length counts input bytes.
  // The caller has room for rowPixelCount(length, bytesPerPixel(), step)
  // output pixels. Each writes 0xFF000000 | R << 16 | G << 8 | B (or the
  // bytes toBgra writes) for every step-th pixel, whole pixels only.
  virtual void convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const = 0;
  void rowToBgra(uint32_t* out, const uint8_t* in, int32_t length) const { convertRow(out, in, length, 1); }
  void rowToBgraHalf(uint32_t* out, const uint8_t* in, int32_t length) const { convertRow(out, in, length, 2); }
  void rowToBgraQuarter(uint32_t* out, const uint8_t* in, int32_t length) const { convertRow(out, in, length, 4); }
  // Two bytes per pixel: gray, then 255.
  virtual void rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const = 0;
  // Input bytes per pixel of the row operations.
  virtual int32_t bytesPerPixel() const { return componentCount; }

  virtual bool isDeviceCmyk() const { return false; }
  bool isGrayFamily() const override { return false; }
  bool isRgbFamily() const override { return false; }
  bool isCmykFamily() const override { return false; }
  virtual bool isLab() const { return false; }

  const ColorSpaceKind kind;
  int32_t componentCount;
  // 1 for a Separation space whose colorant is not "All"; read by no
  // colour-space operation.
  int32_t spotFlag = 0;

 protected:
  // Row helpers for spaces that convert one pixel at a time through a colour
  // value holding the pixel's bytes.
  void rowsThroughColour(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const;
  void grayRowsThroughColour(uint8_t* out, const uint8_t* in, int32_t length) const;
  // The colour value of one row pixel (its bytes as components); spaces whose
  // row bytes need another scale override it.
  virtual void pixelColour(const uint8_t* pixel, ColorValue* colour) const;
};

// A new colour space for a name, an array or a reference to one, owned by the
// caller; null when none can be made. Never one of the shared objects.
ColorSpace* createColorSpace(const PdfObject* value, PdfDocument* doc);

// The shared spaces made at load: DeviceGray, DeviceRGB and the plain
// Pattern space (no underlying space).
ColorSpace* sharedDeviceGray();
ColorSpace* sharedDeviceRgb();
ColorSpace* sharedPattern();
// The DeviceCMYK object in force: the table class while a CMYK table is
// loaded, else the formula class.
ColorSpace* currentDeviceCmyk();

}  // namespace vex
