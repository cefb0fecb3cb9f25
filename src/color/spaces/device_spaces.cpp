// DeviceGray, DeviceRGB and the two DeviceCMYK classes.
#include "color/spaces/device_spaces.h"

#include "color/spaces/cmyk_table.h"

namespace vex {

// Turns gray, RGB and CMYK colours into gray, BGRA or CMYK, either one ColorValue at a time or
// over rows of packed bytes. The row methods take their pixel count from rowPixelCount and then
// apply the same arithmetic as the single-colour methods. CMYK reaches BGRA by one of two routes,
// the sixteen weighted corners of cmykToBgra or cmykTableLookup, while its gray comes straight
// from the inks by cmykGray on both routes. The functions at the end pick the route by asking
// whether a table is loaded at that moment.
void rgbToCmyk(uint8_t r, uint8_t g, uint8_t b, ColorValue* out) {
  uint8_t top = r > g ? r : g;
  if (b > top) top = b;
  const int32_t k = 255 - top;
  // No result can be negative, since k is the smallest of the three complements, and the largest
  // channel gets 0. For example 200, 100, 50 gives k = 55 and then C, M, Y = 0, 100, 150.
  out->c[0] = 255 - r - k;
  out->c[1] = 255 - g - k;
  out->c[2] = 255 - b - k;
  out->c[3] = k;
}

uint8_t grayThroughBgra(const ColorSpace& space, const ColorValue& colour) {
  // Zeroed because a toBgra may write nothing, as the table class does when its lookup fails; the
  // gray is then 0.
  uint8_t bgra[4] = {0, 0, 0, 0};
  space.toBgra(colour, bgra);
  return grayFromRgb(bgra[2], bgra[1], bgra[0]);
}

void cmykThroughBgra(const ColorSpace& space, const ColorValue& colour, ColorValue* out) {
  uint8_t bgra[4] = {0, 0, 0, 0};
  space.toBgra(colour, bgra);
  rgbToCmyk(bgra[2], bgra[1], bgra[0], out);
}

// ---- DeviceGray ----

uint8_t DeviceGraySpace::toGray(const ColorValue& colour) const { return static_cast<uint8_t>(colour.c[0]); }

void DeviceGraySpace::toBgra(const ColorValue& colour, uint8_t* out) const {
  const uint8_t g = static_cast<uint8_t>(colour.c[0]);
  out[0] = out[1] = out[2] = g;
  out[3] = 255;
}

void DeviceGraySpace::toCmyk(const ColorValue& colour, ColorValue* out) const {
  out->c[0] = out->c[1] = out->c[2] = 0;
  // The subtraction is unsigned so that an extreme component wraps instead of overflowing a signed
  // int. The component is not reduced to its low byte here, unlike in toBgra: 300 gives K = -45.
  out->c[3] = static_cast<int32_t>(255u - static_cast<uint32_t>(colour.c[0]));
}

void DeviceGraySpace::convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const {
  const int32_t count = rowPixelCount(length, 1, step);
  for (int32_t i = 0; i < count; ++i) {
    // step counts source pixels, so a step of 4 reads bytes 0, 4, 8. The index is widened first to
    // keep the product out of 32-bit overflow.
    const uint32_t g = in[static_cast<int64_t>(i) * step];
    out[i] = opaqueWord(g, g, g);
  }
}

void DeviceGraySpace::rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const {
  const int32_t count = rowPixelCount(length, 1, 1);
  for (int32_t i = 0; i < count; ++i) {
    // Two bytes go out for each one read, so out needs room for twice the pixel count and cannot
    // share the input's buffer.
    out[2 * i] = in[i];
    out[2 * i + 1] = 255;
  }
}

// ---- DeviceRGB ----

uint8_t DeviceRgbSpace::toGray(const ColorValue& colour) const {
  // On the whole components, in wrapping unsigned arithmetic.
  return grayFromRgb(static_cast<uint32_t>(colour.c[0]), static_cast<uint32_t>(colour.c[1]),
                     static_cast<uint32_t>(colour.c[2]));
}

void DeviceRgbSpace::toBgra(const ColorValue& colour, uint8_t* out) const {
  out[0] = static_cast<uint8_t>(colour.c[2]);
  out[1] = static_cast<uint8_t>(colour.c[1]);
  out[2] = static_cast<uint8_t>(colour.c[0]);
  out[3] = 255;
}

void DeviceRgbSpace::toCmyk(const ColorValue& colour, ColorValue* out) const {
  rgbToCmyk(static_cast<uint8_t>(colour.c[0]), static_cast<uint8_t>(colour.c[1]), static_cast<uint8_t>(colour.c[2]),
            out);
}

void DeviceRgbSpace::convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const {
  const int32_t count = rowPixelCount(length, 3, step);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = in + static_cast<int64_t>(i) * 3 * step;
    out[i] = opaqueWord(p[0], p[1], p[2]);
  }
}

void DeviceRgbSpace::rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const {
  const int32_t count = rowPixelCount(length, 3, 1);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = in + static_cast<int64_t>(i) * 3;
    out[2 * i] = grayFromRgb(p[0], p[1], p[2]);
    out[2 * i + 1] = 255;
  }
}

// ---- DeviceCMYK, both classes ----

namespace {

uint8_t cmykGray(int32_t c, int32_t m, int32_t y, int32_t k) {
  // The weights add up to 1024, so equal inks keep their value after the shift. Inks 100, 50, 0
  // with K = 20 give 60650 >> 10 = 59, then a = 79 and gray 176.
  const int64_t weighted = (306 * static_cast<int64_t>(c) + 601 * static_cast<int64_t>(m) + 117 * static_cast<int64_t>(y)) >> 10;
  const uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(weighted + k));
  // A negative total becomes a huge unsigned number, so this one test sends it to 0 together with
  // totals of 255 and more.
  return a <= 254 ? static_cast<uint8_t>(255 - a) : 0;
}

}  // namespace

uint8_t CmykSpaceBase::toGray(const ColorValue& colour) const {
  return cmykGray(colour.c[0], colour.c[1], colour.c[2], colour.c[3]);
}

void CmykSpaceBase::toCmyk(const ColorValue& colour, ColorValue* out) const { *out = colour; }

void CmykSpaceBase::initialColour(ColorValue* out) const {
  // Black from the K ink alone, which cmykGray turns into 0.
  out->c[0] = out->c[1] = out->c[2] = 0;
  out->c[3] = 255;
}

void CmykSpaceBase::rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const {
  const int32_t count = rowPixelCount(length, 4, 1);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = in + static_cast<int64_t>(i) * 4;
    out[2 * i] = cmykGray(p[0], p[1], p[2], p[3]);
    out[2 * i + 1] = 255;
  }
}

void cmykToBgra(int32_t c, int32_t m, int32_t y, int32_t k, uint8_t* out) {
  // Per-axis weights (256 for C and M, 255 for Y and K); every corner weight
  // is one exact unsigned 32-bit product shifted once.
  const uint32_t wc[2] = {256u - static_cast<uint32_t>(c), static_cast<uint32_t>(c)};
  // Components must lie in 0 to 255, or the unsigned weights wrap. The mix of 256 and 255 keeps
  // the largest product, 256 x 256 x 255 x 255 = 4261478400, below 2^32; four factors of 256 would
  // wrap to 0.
  const uint32_t wm[2] = {256u - static_cast<uint32_t>(m), static_cast<uint32_t>(m)};
  const uint32_t wy[2] = {255u - static_cast<uint32_t>(y), static_cast<uint32_t>(y)};
  const uint32_t wk[2] = {255u - static_cast<uint32_t>(k), static_cast<uint32_t>(k)};
  // Corner colours in 1/1024, indexed by C, M, Y, K bits (C highest). White
  // and the R of Y (1024) and the G and B of K (128) are added apart.
  static const uint16_t kCorners[16][3] = {
      {0, 0, 0},        // white (added as its bare weight)
      {141, 0, 0},      // K (G and B added apart)
      {0, 972, 0},      // Y (R added as its bare weight)
      {111, 105, 0},    // Y K
      {948, 0, 562},    // M
      {145, 0, 0},      // M K
      {952, 112, 145},  // M Y
      {135, 0, 0},      // M Y K
      {0, 695, 960},    // C
      {0, 60, 145},     // C K
      {0, 667, 321},    // C Y
      {0, 76, 0},       // C Y K
      {185, 197, 586},  // C M
      {0, 0, 0},        // C M K
      {217, 217, 229},  // C M Y
      {0, 0, 0},        // C M Y K
  };
  uint32_t sum[3] = {0, 0, 0};
  uint32_t weight[16];
  for (int corner = 0; corner < 16; ++corner) {
    weight[corner] = (wc[corner >> 3] * wm[(corner >> 2) & 1] * wy[(corner >> 1) & 1] * wk[corner & 1]) >> 24;
    for (int ch = 0; ch < 3; ++ch) sum[ch] += weight[corner] * kCorners[corner][ch];
  }
  // Shifting by 27 instead of 24 takes an eighth of the K corner's weight, the 128/1024 left out
  // of the table, with a single rounding. Full K alone gives 31 here and 254 x 141 >> 10 = 34 for
  // red, so the output is B, G, R = 31, 31, 34.
  const uint32_t kGrey = (wc[0] * wm[0] * wy[0] * wk[1]) >> 27;
  const uint32_t r = weight[0] + weight[2] + (sum[0] >> 10);
  const uint32_t g = weight[0] + kGrey + (sum[1] >> 10);
  const uint32_t b = weight[0] + kGrey + (sum[2] >> 10);
  out[0] = static_cast<uint8_t>(b);
  out[1] = static_cast<uint8_t>(g);
  out[2] = static_cast<uint8_t>(r);
  out[3] = 255;
}

void DeviceCmykSpace::toBgra(const ColorValue& colour, uint8_t* out) const {
  cmykToBgra(colour.c[0], colour.c[1], colour.c[2], colour.c[3], out);
}

void DeviceCmykSpace::convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const {
  const int32_t count = rowPixelCount(length, 4, step);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = in + static_cast<int64_t>(i) * 4 * step;
    uint8_t bgra[4];
    cmykToBgra(p[0], p[1], p[2], p[3], bgra);
    out[i] = bgraWord(bgra);
  }
}

// When the lookup fails, out keeps whatever the caller had put there.
void DeviceCmykTableSpace::toBgra(const ColorValue& colour, uint8_t* out) const {
  (void)cmykTableLookup(colour.c[0], colour.c[1], colour.c[2], colour.c[3], out);
}

void DeviceCmykTableSpace::convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const {
  const int32_t count = rowPixelCount(length, 4, step);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = in + static_cast<int64_t>(i) * 4 * step;
    uint8_t bgra[4];
    // Bytes always lie inside the grid: only a missing table stops the row.
    if (!cmykTableLookup(p[0], p[1], p[2], p[3], bgra)) return;
    out[i] = bgraWord(bgra);
  }
}

// The object has static storage and is shared by all callers, so it must not be deleted.
ColorSpace* deviceCmykFormula() {
  static DeviceCmykSpace space;
  return &space;
}

ColorSpace* deviceCmykTable() {
  static DeviceCmykTableSpace space;
  return &space;
}

// Decided afresh at each call, so loading or releasing the table changes which object later calls
// return.
ColorSpace* currentDeviceCmyk() { return cmykTableLoaded() ? deviceCmykTable() : deviceCmykFormula(); }

// Allocates a new object on each call, which the caller has to free, unlike the pointers from
// currentDeviceCmyk.
ColorSpace* newDeviceCmyk() {
  if (cmykTableLoaded()) return new DeviceCmykTableSpace();
  return new DeviceCmykSpace();
}

}  // namespace vex
