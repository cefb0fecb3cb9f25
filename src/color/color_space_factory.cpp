// createColorSpace: a colour space from a family name or an array, with the
// family constructors of the nested spaces bounded in depth.
#include <cstring>

#include "base/pdf_object.h"
#include "color/color_space.h"
#include "color/color_space_build.h"
#include "color/spaces/cie_spaces.h"
#include "color/spaces/device_spaces.h"
#include "color/spaces/special_spaces.h"
#include "color/value_reading.h"

namespace vex {

namespace {

bool isOneOf(const char* name, const char* a, const char* b, const char* c) {
  return std::strcmp(name, a) == 0 || std::strcmp(name, b) == 0 || std::strcmp(name, c) == 0;
}

// The device spaces by any of their names (the Default names read as the
// device names, never as resources); null for another name.
ColorSpace* newDeviceSpace(const char* name) {
  if (isOneOf(name, "DefaultGray", "DeviceGray", "G")) return new DeviceGraySpace();
  if (isOneOf(name, "DefaultRGB", "DeviceRGB", "RGB")) return new DeviceRgbSpace();
  if (isOneOf(name, "DefaultCMYK", "DeviceCMYK", "CMYK")) return newDeviceCmyk();
  return nullptr;
}

// Runs with the depth already raised by buildColorSpace, and nested spaces go back through that
// function with the same build record.
Status fromArray(const PdfArray* array, ColorSpaceBuild* build, ColorSpace** out) {
  if (array->count < 1) return Status::failed;
  PdfValue holder;
  const char* family = readName(build->doc, &array->items[0], &holder);
  if (family == nullptr) return Status::failed;
  // A device name needs no parameters, so any further items of the array are ignored.
  if ((*out = newDeviceSpace(family)) != nullptr) return Status::ok;
  // The two calibrated families and Lab report failure as a null pointer, caught at the end. The
  // families after them return a Status, so that a limit from a nested space reaches the caller
  // instead of turning into a plain failure.
  if (std::strcmp(family, "CalGray") == 0) *out = CalGraySpace::create(array, build);
  else if (std::strcmp(family, "CalRGB") == 0) *out = CalRgbSpace::create(array, build);
  else if (std::strcmp(family, "Lab") == 0) *out = LabSpace::create(array, build);
  else if (std::strcmp(family, "ICCBased") == 0) return IccBasedSpace::create(array, build, out);
  else if (std::strcmp(family, "Indexed") == 0 || std::strcmp(family, "I") == 0)
    return IndexedSpace::create(array, build, out);
  else if (std::strcmp(family, "Separation") == 0) return SeparationSpace::create(array, build, out);
  else if (std::strcmp(family, "DeviceN") == 0) return DeviceNSpace::create(array, build, out);
  else if (std::strcmp(family, "Pattern") == 0) {
    // An array of three or more items makes no space and ends as failed.
    if (array->count == 1) {
      *out = new PatternSpace(nullptr);
    } else if (array->count == 2) {
      ColorSpace* underlying = nullptr;
      VEX_TRY(buildColorSpace(&array->items[1], build, &underlying));
      *out = new PatternSpace(underlying);
    }
  }
  return *out != nullptr ? Status::ok : Status::failed;
}

}  // namespace

Status buildColorSpace(const PdfObject* value, ColorSpaceBuild* build, ColorSpace** out) {
  *out = nullptr;
  // Tested before the value is looked at, so even a plain name fails at this depth. A Pattern
  // array naming itself as its underlying space enters at depths 0 to 7; the ninth call sees 8 and
  // the limit unwinds through them all.
  if (build->depth >= kMaxColorSpaceDepth) return Status::limit;
  PdfValue v = resolvedCopy(build->doc, value);
  if (v->kind == KIND_NAME) {
    *out = newDeviceSpace(v->name);
    // A new object rather than sharedPattern(), because the caller owns and deletes the result.
    if (*out == nullptr && std::strcmp(v->name, "Pattern") == 0) *out = new PatternSpace(nullptr);
    return *out != nullptr ? Status::ok : Status::failed;
  }
  if (v->kind != KIND_ARRAY || v->array == nullptr) return Status::failed;
  ++build->depth;
  const Status s = fromArray(v->array, build, out);
  // Lowered on success and failure alike, so the depth measures nesting and not the number of
  // spaces built.
  --build->depth;
  return s;
}

ColorSpace* createColorSpace(const PdfObject* value, PdfDocument* doc) {
  ColorSpaceBuild build;
  build.doc = doc;
  ColorSpace* space = nullptr;
  // Callers outside the build see limit and failed alike as null.
  return isOk(buildColorSpace(value, &build, &space)) ? space : nullptr;
}

}  // namespace vex
