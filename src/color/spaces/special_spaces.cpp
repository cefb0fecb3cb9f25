// Indexed, Separation, DeviceN and Pattern.
#include "color/spaces/special_spaces.h"

#include <cstring>

#include "base/pdf_object.h"
#include "color/color_space_build.h"
#include "color/value_reading.h"

namespace vex {

namespace {

// Builds the colour spaces that have no conversion of their own and turns their colours and image
// rows into gray, BGRA or CMYK by way of another space. Each create function parses the PDF array
// into a space held by a unique_ptr and hands it out only on success, so a failure part-way frees
// what was built and leaves *out null. A conversion first finds a colour of the inner space, from
// the lookup table for Indexed or by running the tint function and scaling its outputs for
// Separation and DeviceN, then calls the same kind of conversion on that space. Pattern passes the
// colour on unchanged. Conversions use the inner space and the function without null checks,
// except in Pattern, so a space must come from a create that returned ok.
constexpr int32_t kLookupDataLimit = 0x800000;  // 8 MiB of stream data
// 2^26 / 255 truncated: a row byte of 255 gives just under 1.0.
constexpr int64_t kByteToFixed = 263172;

// Copies text of length n into a new NUL-terminated block.
bool copyText(MemBlock<char>* dest, const void* text, int32_t n) {
  if (n < 0 || !dest->allocate(static_cast<size_t>(n) + 1)) return false;
  // An empty string may have no bytes at all.
  if (n > 0) std::memcpy(dest->get(), text, static_cast<size_t>(n));
  (*dest)[n] = 0;
  return true;
}

// Converts a colour of the alternate into 4 bytes, zeroed first so that an
// alternate that writes nothing leaves a transparent black pixel.
uint32_t alternateWord(const ColorSpace& alternate, const ColorValue& colour) {
  uint8_t bgra[4] = {0, 0, 0, 0};
  alternate.toBgra(colour, bgra);
  return bgraWord(bgra);
}

}  // namespace

int32_t tintToComponent(Fixed26 v, bool labRule) {
  if (labRule) {
    // Lab components are not 0-255 fractions, so the output is taken at face value: 50.4 becomes
    // 50 and negative values survive. The clamp comes before the narrowing cast, which could not
    // hold a larger result.
    const int64_t r = fixedRound(v);
    return r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : static_cast<int32_t>(r);
  }
  if (v >= FIXED26_ONE) return 255;
  if (v <= 0) return 0;
  // Here v lies strictly between 0 and 1.0, so the product stays small. Adding a half before the
  // shift rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
  return static_cast<int32_t>((v * 255 + FIXED26_HALF) >> 26);
}

// ---- Indexed ----

Status IndexedSpace::create(const PdfArray* array, ColorSpaceBuild* build, ColorSpace** out) {
  *out = nullptr;
  if (array == nullptr || array->count < 4) return Status::failed;
  ColorSpace* base = nullptr;
  VEX_TRY(buildColorSpace(&array->items[1], build, &base));
  int32_t hival = readWhole(build->doc, &array->items[2]);
  // At most 256 entries; a negative hival leaves the one entry 0.
  hival = hival < 0 ? 0 : hival > 255 ? 255 : hival;
  // The new space owns base from here on, so the later early returns free it too.
  std::unique_ptr<IndexedSpace> s(new IndexedSpace(base, hival));
  s->baseCount = base->componentCount;
  const int32_t n = (hival + 1) * s->baseCount;
  if (!s->lookup.allocate(static_cast<size_t>(n))) return Status::noMemory;
  // Filling first means a short or unreadable table needs no special case. With hival 3 and a
  // three-component base, n is 12; a 10-byte string leaves the last two bytes at 255.
  std::memset(s->lookup.get(), 255, static_cast<size_t>(n));
  PdfValue table = resolvedCopy(build->doc, &array->items[3]);
  if (table->kind == KIND_STRING) {
    const int32_t copied = table->length < n ? table->length : n;
    if (copied > 0) std::memcpy(s->lookup.get(), table->bytes, static_cast<size_t>(copied));
  } else if (table->kind == KIND_STREAM) {
    MemBlock<uint8_t> data;
    int32_t length = 0;
    // A stream that cannot be read does not fail the space: the table simply keeps its 255 bytes.
    // The data may be shorter or longer than n, so the copy below takes the smaller length.
    if (isOk(readStreamData(build->doc, table->stream, kLookupDataLimit, n + 3, &data, &length))) {
      const int32_t copied = length < n ? length : n;
      if (copied > 0) std::memcpy(s->lookup.get(), data.get(), static_cast<size_t>(copied));
    }
  }
  *out = s.release();
  return Status::ok;
}

void IndexedSpace::baseColour(int32_t index, ColorValue* colour) const {
  const int32_t idx = index < 0 ? 0 : index > hival ? hival : index;
  const uint8_t* entry = lookup.get() + static_cast<int64_t>(idx) * baseCount;
  // Entries are packed baseCount bytes apart. Components past baseCount are not written.
  for (int32_t i = 0; i < baseCount && i < kMaxColorComponents; ++i) colour->c[i] = entry[i];
  if (base->isLab()) {
    // Table bytes are 0-255, but Lab wants L in 0-100 and signed a and b. A byte of 128 gives L =
    // 12800 / 255 = 50, and a or b = 0; 255 gives 100 and 127.
    colour->c[0] = colour->c[0] * 100 / 255;
    colour->c[1] -= 128;
    colour->c[2] -= 128;
  }
}

uint8_t IndexedSpace::toGray(const ColorValue& colour) const {
  ColorValue b;
  baseColour(colour.c[0], &b);
  return base->toGray(b);
}

void IndexedSpace::toBgra(const ColorValue& colour, uint8_t* out) const {
  ColorValue b;
  baseColour(colour.c[0], &b);
  base->toBgra(b, out);
}

void IndexedSpace::toCmyk(const ColorValue& colour, ColorValue* out) const {
  ColorValue b;
  baseColour(colour.c[0], &b);
  base->toCmyk(b, out);
}

void IndexedSpace::convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const {
  const int32_t count = rowPixelCount(length, 1, step);
  ColorValue b;
  for (int32_t i = 0; i < count; ++i) {
    // Each sample is one whole byte used as an index, and step skips samples: with step 2, output
    // pixel 3 reads in[6]. Bytes above hival are clamped by baseColour, so they cannot read past
    // the table.
    baseColour(in[static_cast<int64_t>(i) * step], &b);
    out[i] = alternateWord(*base, b);
  }
}

void IndexedSpace::rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const {
  const int32_t count = rowPixelCount(length, 1, 1);
  ColorValue b;
  for (int32_t i = 0; i < count; ++i) {
    baseColour(in[i], &b);
    out[2 * i] = base->toGray(b);
    out[2 * i + 1] = 255;
  }
}

// ---- Separation and DeviceN ----

Status TintSpace::buildParts(const PdfArray* array, ColorSpaceBuild* build) {
  ColorSpace* alt = nullptr;
  VEX_TRY(buildColorSpace(&array->items[2], build, &alt));
  alternate.reset(alt);
  // A null function is the failure case, and the caller's unique_ptr then frees the alternate
  // stored just above.
  tintTransform.reset(createFunction(&array->items[3], build->doc));
  return tintTransform ? Status::ok : Status::failed;
}

void TintSpace::alternateColour(const Fixed26* in, bool labRule, ColorValue* colour) const {
  // Zeroing matters when the function yields fewer outputs than the alternate has components: the
  // remaining ones read as 0 rather than stale memory.
  Fixed26 outputs[kMaxFunctionValues] = {};
  tintTransform->evaluate(in, outputs);
  const int32_t n = alternate->componentCount < kMaxColorComponents ? alternate->componentCount : kMaxColorComponents;
  for (int32_t i = 0; i < n; ++i) colour->c[i] = tintToComponent(outputs[i], labRule);
}

uint8_t TintSpace::toGray(const ColorValue& colour) const {
  Fixed26 in[kMaxFunctionValues] = {};
  colourInputs(colour, in);
  ColorValue a;
  alternateColour(in, alternate->isLab(), &a);
  return alternate->toGray(a);
}

void TintSpace::toBgra(const ColorValue& colour, uint8_t* out) const {
  Fixed26 in[kMaxFunctionValues] = {};
  colourInputs(colour, in);
  ColorValue a;
  alternateColour(in, alternate->isLab(), &a);
  alternate->toBgra(a, out);
}

void TintSpace::toCmyk(const ColorValue& colour, ColorValue* out) const {
  Fixed26 in[kMaxFunctionValues] = {};
  colourInputs(colour, in);
  ColorValue a;
  alternateColour(in, false, &a);
  alternate->toCmyk(a, out);
}

void TintSpace::initialColour(ColorValue* out) const {
  for (int i = 0; i < 4; ++i) out->c[i] = 255;
}

uint32_t TintSpace::rowPixel(const uint8_t* pixel) const {
  Fixed26 in[kMaxFunctionValues] = {};
  pixelInputs(pixel, in);
  ColorValue a;
  alternateColour(in, alternate->isLab(), &a);
  return alternateWord(*alternate, a);
}

void TintSpace::convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const {
  const int32_t count = rowPixelCount(length, componentCount, step);
  // The distance in bytes between sampled pixels: with 3 components and step 2 it is 6, so output
  // pixel 5 starts at byte 30. It is 64-bit so that i * stride cannot overflow int.
  const int64_t stride = static_cast<int64_t>(componentCount) * step;
  for (int32_t i = 0; i < count; ++i) out[i] = rowPixel(in + i * stride);
}

void TintSpace::rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const {
  const int32_t count = rowPixelCount(length, componentCount, 1);
  const bool lab = alternate->isLab();
  for (int32_t i = 0; i < count; ++i) {
    Fixed26 inputs[kMaxFunctionValues] = {};
    pixelInputs(in + static_cast<int64_t>(i) * componentCount, inputs);
    ColorValue a;
    alternateColour(inputs, lab, &a);
    out[2 * i] = alternate->toGray(a);
    out[2 * i + 1] = 255;
  }
}

Status SeparationSpace::create(const PdfArray* array, ColorSpaceBuild* build, ColorSpace** out) {
  *out = nullptr;
  if (array == nullptr || array->count != 4) return Status::failed;
  PdfValue nameHolder;
  // The name may point into nameHolder, which must stay alive until copyText has made the space's
  // own copy.
  const char* name = readName(build->doc, &array->items[1], &nameHolder);
  if (name == nullptr) return Status::failed;
  std::unique_ptr<SeparationSpace> s(new SeparationSpace());
  if (!copyText(&s->colorantName, name, static_cast<int32_t>(std::strlen(name)))) return Status::noMemory;
  // The colorant name All is the one that clears the flag; the comparison is case-sensitive.
  s->spotFlag = std::strcmp(name, "All") == 0 ? 0 : 1;
  VEX_TRY(s->buildParts(array, build));
  *out = s.release();
  return Status::ok;
}

void SeparationSpace::colourInputs(const ColorValue& colour, Fixed26* in) const {
  // Shifting by 18 instead of 26 divides by 256: 128 gives exactly 0.5, and 255 gives 255/256,
  // never 1.0.
  in[0] = fixedShiftLeft(colour.c[0], 18);
}

void SeparationSpace::pixelInputs(const uint8_t* pixel, Fixed26* in) const { in[0] = fixedShiftLeft(pixel[0], 18); }

Status DeviceNSpace::create(const PdfArray* array, ColorSpaceBuild* build, ColorSpace** out) {
  *out = nullptr;
  // A fifth item is accepted but not read here.
  if (array == nullptr || array->count < 4 || array->count > 5) return Status::failed;
  PdfValue namesHolder;
  const PdfArray* names = readArray(build->doc, &array->items[1], &namesHolder);
  // Colour values hold 16 components: more colorants cannot be painted.
  if (names == nullptr || names->count < 1 || names->count > kMaxColorComponents) return Status::failed;
  std::unique_ptr<DeviceNSpace> s(new DeviceNSpace(names->count));
  for (int32_t i = 0; i < names->count; ++i) {
    // Items may be references, so each is resolved first. One that is neither a name nor a string
    // leaves its slot unset without failing, and later names keep their positions.
    PdfValue item = resolvedCopy(build->doc, &names->items[i]);
    bool copied = true;
    if (item->kind == KIND_NAME) copied = copyText(&s->colorantNames[i], item->name, int32_t(std::strlen(item->name)));
    else if (item->kind == KIND_STRING) copied = copyText(&s->colorantNames[i], item->bytes, item->length);
    if (!copied) return Status::noMemory;
  }
  VEX_TRY(s->buildParts(array, build));
  s->complete = 1;
  *out = s.release();
  return Status::ok;
}

void DeviceNSpace::colourInputs(const ColorValue& colour, Fixed26* in) const {
  // Dividing after the shift makes 255 exactly 1.0. Row bytes go through pixelInputs instead and
  // can differ in the last bits: 128 gives 33686018 here and 33686016 there.
  for (int32_t i = 0; i < componentCount; ++i) in[i] = (static_cast<int64_t>(colour.c[i]) << 26) / 255;
}

void DeviceNSpace::pixelInputs(const uint8_t* pixel, Fixed26* in) const {
  for (int32_t i = 0; i < componentCount; ++i) in[i] = pixel[i] * kByteToFixed;
}

void DeviceNSpace::convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const {
  // The cache below is used only for functions with four inputs; others evaluate the function for
  // each pixel.
  if (tintTransform->inputCount != 4) {
    TintSpace::convertRow(out, in, length, step);
    return;
  }
  const int32_t count = rowPixelCount(length, componentCount, step);
  const int64_t stride = static_cast<int64_t>(componentCount) * step;
  // Four recent pixels, oldest first; a result of 0 marks an empty entry.
  struct Entry {
    uint8_t key[kMaxColorComponents];
    uint32_t result;
  } cache[4] = {};
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* pixel = in + i * stride;
    // The key is zero-padded to full size so that memcmp can compare whole arrays. create limits
    // componentCount to 16, which keeps the copy within it.
    uint8_t key[kMaxColorComponents] = {};
    std::memcpy(key, pixel, static_cast<size_t>(componentCount));
    int32_t hit = -1;
    for (int32_t e = 0; e < 4 && hit < 0; ++e) {
      // A pixel that converts to 0 never matches, because 0 means empty, so it is converted again
      // each time.
      if (cache[e].result != 0 && std::memcmp(cache[e].key, key, sizeof(key)) == 0) hit = e;
    }
    if (hit >= 0) {
      out[i] = cache[hit].result;
      continue;
    }
    out[i] = rowPixel(pixel);
    // Only a miss changes the cache: entry 0 drops out, the rest move down and the new pixel goes
    // last. A hit does not renew its entry. For pixels A B A B, the function runs twice if neither
    // result is 0.
    for (int32_t e = 0; e < 3; ++e) cache[e] = cache[e + 1];
    std::memcpy(cache[3].key, key, sizeof(key));
    cache[3].result = out[i];
  }
}

// ---- Pattern ----

uint8_t PatternSpace::toGray(const ColorValue& colour) const { return underlying ? underlying->toGray(colour) : 0; }

void PatternSpace::toBgra(const ColorValue& colour, uint8_t* out) const {
  if (underlying) {
    underlying->toBgra(colour, out);
    return;
  }
  // With no underlying space there is no colour to convert, so the pixel is transparent black.
  out[0] = out[1] = out[2] = out[3] = 0;
}

void PatternSpace::toCmyk(const ColorValue& colour, ColorValue* out) const {
  if (underlying) {
    underlying->toCmyk(colour, out);
    return;
  }
  // Black as well, but expressed in CMYK as full K with no other ink.
  out->c[0] = out->c[1] = out->c[2] = 0;
  out->c[3] = 255;
}

void PatternSpace::convertRow(uint32_t* out, const uint8_t* in, int32_t length, int32_t step) const {
  // Without an underlying space nothing is written, so out keeps what the caller put there.
  if (underlying) underlying->convertRow(out, in, length, step);
}

void PatternSpace::rowToGrayAlpha(uint8_t* out, const uint8_t* in, int32_t length) const {
  if (underlying) underlying->rowToGrayAlpha(out, in, length);
}

}  // namespace vex
