// The row helpers shared by the colour-space classes and the shared spaces.
#include "color/color_space.h"

#include "color/spaces/device_spaces.h"
#include "color/spaces/special_spaces.h"

namespace vex {

int32_t rowPixelCount(int32_t length, int32_t bytesPerPixel, int32_t step) {
  // The last test matters because division truncates toward zero: 2 bytes at 3 per pixel would
  // give -1 / 3 + 1 = 1, a pixel that is not there.
  if (length <= 0 || bytesPerPixel <= 0 || step <= 0 || length < bytesPerPixel) return 0;
  const int64_t stride = static_cast<int64_t>(bytesPerPixel) * step;
  // For 10 bytes, 3 per pixel and step 2, the stride is 6 and 7 / 6 + 1 = 2: the pixels at bytes 0
  // and 6.
  return static_cast<int32_t>((length - bytesPerPixel) / stride + 1);
}

void ColorSpace::initialColour(ColorValue* out) const {
  for (int i = 0; i < 4; ++i) out->c[i] = 0;
}

void ColorSpace::pixelColour(const uint8_t* pixel, ColorValue* colour) const {
  const int32_t n = bytesPerPixel();
  // The second bound keeps a space with more than 16 bytes per pixel from writing past the colour
  // value.
  for (int32_t i = 0; i < n && i < kMaxColorComponents; ++i) colour->c[i] = pixel[i];
}

void ColorSpace::rowsThroughColour(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const {
  const int32_t bpp = bytesPerPixel();
  const int32_t count = rowPixelCount(length, bpp, step);
  ColorValue colour;
  for (int32_t i = 0; i < count; ++i) {
    pixelColour(in + static_cast<int64_t>(i) * bpp * step, &colour);
    // Cleared for each pixel because toBgra may write nothing; such a pixel then comes out as zero
    // instead of repeating the one before.
    uint8_t bgra[4] = {0, 0, 0, 0};
    toBgra(colour, bgra);
    out[i] = bgraWord(bgra);
  }
}

void ColorSpace::grayRowsThroughColour(uint8_t* out, const uint8_t* in, int32_t length) const {
  const int32_t bpp = bytesPerPixel();
  const int32_t count = rowPixelCount(length, bpp, 1);
  ColorValue colour;
  for (int32_t i = 0; i < count; ++i) {
    pixelColour(in + static_cast<int64_t>(i) * bpp, &colour);
    out[2 * i] = toGray(colour);
    out[2 * i + 1] = 255;
  }
}

ColorSpace* sharedDeviceGray() {
  // Lives until the program ends and is shared, so callers must not delete it.
  static DeviceGraySpace space;
  return &space;
}

ColorSpace* sharedDeviceRgb() {
  static DeviceRgbSpace space;
  return &space;
}

ColorSpace* sharedPattern() {
  static PatternSpace space(nullptr);
  return &space;
}

}  // namespace vex
