// CalGray, CalRGB, Lab and ICCBased.
#include "color/spaces/cie_spaces.h"

#include <cmath>

#include "base/pdf_object.h"
#include "color/color_space_build.h"
#include "color/value_reading.h"

namespace vex {

namespace {

// The dictionary of item 1, resolved into holder; null when there is none.
const PdfDict* parameterDict(const PdfArray* array, ColorSpaceBuild* build, PdfValue* holder) {
  if (array == nullptr || array->count < 2) return nullptr;
  *holder = resolvedCopy(build->doc, &array->items[1]);
  return (*holder)->kind == KIND_DICT ? (*holder)->dict : nullptr;
}

double toDouble(Fixed26 v) { return static_cast<double>(v) / 67108864.0; }

int32_t wrap32(int64_t v) { return static_cast<int32_t>(v); }

// Bradford cone response and its inverse.
constexpr double kBradford[9] = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
constexpr double kBradfordInverse[9] = {0.9869929, -0.1470543, 0.1599627, 0.4323053, 0.5183603,
                                        0.0492912, -0.0085287, 0.0400428, 0.9684867};
// XYZ (D65) to linear sRGB.
constexpr double kXyzToSrgb[9] = {3.2404542, -1.5371385, -0.4985314, -0.969266, 1.8760108,
                                  0.041556,  0.0556434,  -0.2040259, 1.0572252};
// The same as Fixed26 values, close to but not equal to the doubles scaled.
constexpr int64_t kXyzToSrgbFixed[9] = {217462848, -103155448, -33455850, -65046272, 125896968,
                                        2788776,   3734138,    -13691953, 70949440};

void multiply(const double m[9], const double in[3], double out[3]) {
  for (int r = 0; r < 3; ++r) out[r] = m[3 * r] * in[0] + m[3 * r + 1] * in[1] + m[3 * r + 2] * in[2];
}

// sRGB encoding of a linear value as a byte; no number (a negative value)
// gives 0.
uint8_t srgbByte(double v) {
  const double n = (std::pow(v, 1.0 / 2.4) * 1.055 - 0.055) * 255.0;
  if (!(n >= 1.0)) return 0;
  if (n >= 255.0) return 255;
  return static_cast<uint8_t>(n);
}

// The device space of a component count; null for counts without one.
ColorSpace* deviceSpaceOf(int32_t count) {
  if (count == 4) return newDeviceCmyk();
  if (count == 3) return new DeviceRgbSpace();
  if (count == 1) return new DeviceGraySpace();
  return nullptr;
}

}  // namespace

// ---- CalGray ----

CalGraySpace* CalGraySpace::create(const PdfArray* array, ColorSpaceBuild* build) {
  PdfValue holder;
  const PdfDict* d = parameterDict(array, build, &holder);
  if (d == nullptr) return nullptr;
  CalGraySpace* s = new CalGraySpace();
  readFixedArray(build->doc, dictFind(d, "WhitePoint"), s->whitePoint, 3);
  readFixedArray(build->doc, dictFind(d, "BlackPoint"), s->blackPoint, 3);
  if (const PdfObject* g = dictFind(d, "Gamma")) s->gamma = readFixed(build->doc, g);
  return s;
}

// ---- CalRGB ----

double lightnessToY(double x) {
  if (x < 0) return -lightnessToY(-x);
  if (x <= 8) return x * 0.008856451679035631 * 0.125;
  const double f = (x + 16) / 116;
  return f * f * f;
}

CalRgbSpace* CalRgbSpace::create(const PdfArray* array, ColorSpaceBuild* build) {
  PdfValue holder;
  const PdfDict* d = parameterDict(array, build, &holder);
  if (d == nullptr) return nullptr;
  PdfDocument* doc = build->doc;
  CalRgbSpace* s = new CalRgbSpace();
  Fixed26 v[9];
  if (readFixedArray(doc, dictFind(d, "WhitePoint"), v, 3)) {
    s->whiteX = v[0] > 0 ? toDouble(v[0]) : 1.0;
    s->whiteZ = v[2] > 0 ? toDouble(v[2]) : 1.0;
  }
  if (readFixedArray(doc, dictFind(d, "BlackPoint"), v, 3)) {
    for (int i = 0; i < 3; ++i) s->blackPoint[i] = toDouble(v[i]);
  }
  double gamma[3] = {1.0, 1.0, 1.0};
  if (readFixedArray(doc, dictFind(d, "Gamma"), v, 3)) {
    for (int i = 0; i < 3; ++i) gamma[i] = toDouble(v[i]);
  }
  if (readFixedArray(doc, dictFind(d, "Matrix"), v, 9)) {
    for (int i = 0; i < 9; ++i) s->matrix[i] = toDouble(v[i]);
  }
  s->prepare(gamma);
  return s;
}

void CalRgbSpace::prepare(const double gamma[3]) {
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 256; ++i) gammaTable[c][i] = std::pow(i / 255.0, gamma[c]);
  }
  skipWhite = whiteX == 1.0 && whiteZ == 1.0;
  skipBlack = blackPoint[0] == 0 && blackPoint[1] == 0 && blackPoint[2] == 0;
  for (int axis = 0; axis < 3; ++axis) blackScale[axis] = 1.0 / (1.0 - lightnessToY(blackPoint[axis]));
}

void CalRgbSpace::toBgra(const ColorValue& colour, uint8_t* out) const {
  double abc[3];
  for (int c = 0; c < 3; ++c) {
    const int32_t i = colour.c[c] < 0 ? 0 : colour.c[c] > 255 ? 255 : colour.c[c];
    abc[c] = gammaTable[c][i];
  }
  // The matrix is in PDF order: column by column.
  const double xyz[3] = {matrix[0] * abc[0] + matrix[3] * abc[1] + matrix[6] * abc[2],
                         matrix[1] * abc[0] + matrix[4] * abc[1] + matrix[7] * abc[2],
                         matrix[2] * abc[0] + matrix[5] * abc[1] + matrix[8] * abc[2]};
  double cone[3], adapted[3];
  multiply(kBradford, xyz, cone);
  if (!skipWhite) {
    cone[0] /= whiteX;
    cone[2] /= whiteZ;
  }
  multiply(kBradfordInverse, cone, adapted);
  if (!skipBlack) {
    for (int axis = 0; axis < 3; ++axis) adapted[axis] = adapted[axis] * blackScale[axis] + 1 - blackScale[axis];
  }
  double cone2[3], d65[3], rgb[3];
  multiply(kBradford, adapted, cone2);
  cone2[0] *= 0.95047;
  cone2[2] *= 1.08883;
  multiply(kBradfordInverse, cone2, d65);
  multiply(kXyzToSrgb, d65, rgb);
  out[0] = srgbByte(rgb[2]);
  out[1] = srgbByte(rgb[1]);
  out[2] = srgbByte(rgb[0]);
  out[3] = 255;
}

uint8_t CalRgbSpace::toGray(const ColorValue& colour) const { return grayThroughBgra(*this, colour); }

void CalRgbSpace::toCmyk(const ColorValue& colour, ColorValue* out) const { cmykThroughBgra(*this, colour, out); }

// ---- Lab ----

uint8_t labOutputByte(int32_t sum) {
  if (sum <= 0) return 0;
  const int64_t v = 16 * static_cast<int64_t>(sum);
  if (v >= 65025) return 255;
  int32_t n = static_cast<int32_t>(std::sqrt(static_cast<double>(v)));
  while (static_cast<int64_t>(n) * n > v) --n;
  while (static_cast<int64_t>(n + 1) * (n + 1) <= v) ++n;
  return static_cast<uint8_t>(n);
}

LabSpace* LabSpace::create(const PdfArray* array, ColorSpaceBuild* build) {
  PdfValue holder;
  const PdfDict* d = parameterDict(array, build, &holder);
  if (d == nullptr) return nullptr;
  LabSpace* s = new LabSpace();
  readFixedArray(build->doc, dictFind(d, "WhitePoint"), s->whitePoint, 3);
  readFixedArray(build->doc, dictFind(d, "BlackPoint"), s->blackPoint, 3);
  readFixedArray(build->doc, dictFind(d, "Range"), s->range, 4);
  s->prepare();
  return s;
}

void LabSpace::prepare() {
  // Each sRGB row divided by its response to the white point, so that the
  // white maps to R = G = B = 1.0 (4096).
  for (int i = 0; i < 3; ++i) {
    Fixed26 s = 0;
    for (int j = 0; j < 3; ++j) s = fixedWrapAdd(s, fixedMul(kXyzToSrgbFixed[3 * i + j], whitePoint[j]));
    const int64_t r = s == 0 ? INT64_MAX : (int64_t(1) << 52) / s;
    for (int j = 0; j < 3; ++j) {
      coefficients[3 * i + j] = wrap32(fixedShiftRight(fixedWrapMulRaw(kXyzToSrgbFixed[3 * i + j], r), 40));
    }
  }
}

void LabSpace::toBgra(const ColorValue& colour, uint8_t* out) const {
  // Signed 32-bit arithmetic (wrapping), "/" truncating, ">>" arithmetic.
  const int64_t l = colour.c[0], a = colour.c[1], b = colour.c[2];
  const int32_t fy = wrap32(wrap32(l * 4096 + 65536) / 116);
  const int32_t fx = wrap32(static_cast<int64_t>(wrap32(a * 4096) / 500) + fy);
  const int32_t fz = wrap32(fy - static_cast<int64_t>(wrap32(b * 4096) / 200));
  const int32_t f[3] = {fx, fy, fz};
  int32_t xyz[3];
  for (int i = 0; i < 3; ++i) {
    const int32_t t = f[i];
    int32_t v;
    if (t > 847) {
      const uint32_t square = (static_cast<uint32_t>(t) * static_cast<uint32_t>(t)) >> 10;
      v = static_cast<int32_t>((square * static_cast<uint32_t>(t)) >> 14);
    } else {
      v = wrap32(((static_cast<int64_t>(t) - 564) * 526) >> 12);
    }
    const int32_t w12 = wrap32(fixedShiftRight(whitePoint[i], 14));
    xyz[i] = wrap32((static_cast<int64_t>(v) * w12) >> 12);
  }
  uint8_t rgb[3];
  for (int i = 0; i < 3; ++i) {
    int64_t sum = 0;
    for (int j = 0; j < 3; ++j) sum += wrap32((static_cast<int64_t>(coefficients[3 * i + j]) * xyz[j]) >> 12);
    rgb[i] = labOutputByte(wrap32(sum));
  }
  out[0] = rgb[2];
  out[1] = rgb[1];
  out[2] = rgb[0];
  out[3] = 255;
}

uint8_t LabSpace::toGray(const ColorValue& colour) const { return grayThroughBgra(*this, colour); }

void LabSpace::toCmyk(const ColorValue& colour, ColorValue* out) const { cmykThroughBgra(*this, colour, out); }

void LabSpace::pixelColour(const uint8_t* pixel, ColorValue* colour) const {
  colour->c[0] = static_cast<int32_t>((static_cast<int64_t>(pixel[0]) * 3289700) >> 23);
  colour->c[1] = pixel[1] - 128;
  colour->c[2] = pixel[2] - 128;
}

void LabSpace::convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const {
  rowsThroughColour(out, in, length, step);
}

void LabSpace::rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const {
  grayRowsThroughColour(out, in, length);
}

// ---- ICCBased ----

Status IccBasedSpace::create(const PdfArray* array, ColorSpaceBuild* build, ColorSpace** out) {
  *out = nullptr;
  if (array == nullptr || array->count < 2) return Status::failed;
  PdfValue holder = resolvedCopy(build->doc, &array->items[1]);
  if (holder->kind != KIND_STREAM || holder->stream == nullptr) return Status::failed;
  const PdfDict* d = &holder->stream->dict;
  const PdfObject* nValue = dictFind(d, "N");
  if (nValue == nullptr) return Status::failed;
  // N says how many samples each pixel of the data holds, so it alone sets
  // the count every row converter reads by. A count below 1 would make
  // every row read nothing or run backwards; a colour value holds at most
  // kMaxColorComponents.
  const int32_t n = readWhole(build->doc, nValue);
  if (n < 1 || n > kMaxColorComponents) return Status::failed;

  ColorSpace* built = nullptr;
  if (const PdfObject* alt = dictFind(d, "Alternate")) {
    const Status s = buildColorSpace(alt, build, &built);
    // An Alternate that leads back into itself fails the whole space.
    if (s == Status::limit) return s;
  }
  std::unique_ptr<ColorSpace> alternate(built);
  // An Alternate of another count would read the rows by its own count and
  // write more (or fewer) pixels than the row holds: the device space of N
  // stands in for it, and without one the space cannot be drawn.
  if (alternate != nullptr && (alternate->componentCount != n || alternate->bytesPerPixel() != n)) alternate.reset();
  if (alternate == nullptr) alternate.reset(deviceSpaceOf(n));
  if (alternate == nullptr) return Status::failed;
  IccBasedSpace* s = new IccBasedSpace(n, alternate.release());
  Fixed26 range[8];
  if (n <= 4 && readFixedArray(build->doc, dictFind(d, "Range"), range, 2 * n)) {
    for (int32_t k = 0; k < n; ++k) {
      s->rangeMin[k] = fixedShiftLeft(fixedRound(range[2 * k]), 26);
      s->rangeMax[k] = fixedShiftLeft(fixedRound(range[2 * k + 1]), 26);
    }
  }
  *out = s;
  return Status::ok;
}

void IccBasedSpace::convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const {
  if (alternate->bytesPerPixel() == componentCount) alternate->convertRow(out, in, length, step);
  else rowsThroughColour(out, in, length, step);
}

void IccBasedSpace::rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const {
  if (alternate->bytesPerPixel() == componentCount) alternate->rowToGrayAlpha(out, in, length);
  else grayRowsThroughColour(out, in, length);
}
}  // namespace vex
