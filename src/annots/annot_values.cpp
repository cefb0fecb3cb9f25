/*
 * Turns loosely typed dictionary entries into fixed-point numbers, a packed colour word and flag
 * bits. The colour reader passes each array item through the number reader and then the byte
 * conversion; the flag reader resolves its entry itself. No state outlives a call: a resolved
 * reference sits in a local PdfValue and its value is copied out.
 */
#include "annots/annot_values.h"

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "render/device/color_access.h"

namespace vex {

bool readNumberValue(PdfDocument* doc, const PdfObject* value, Fixed26* out) {
  if (value == nullptr) return false;
  PdfValue v;
  if (value->kind == KIND_REF) {
    // The pointer moves to the resolved value, so v is declared outside this branch to stay alive
    // for the kind checks below.
    resolveInto(doc, v.get(), value);
    value = v.get();
  }
  if (value->kind == KIND_INT) {
    *out = fixedFromInt(value->intValue);
    return true;
  }
  if (value->kind == KIND_REAL) {
    *out = value->real;
    return true;
  }
  return false;
}

uint32_t colorByte(Fixed26 v) {
  if (v >= FIXED26_ONE) return 255;
  if (v <= 0) return 0;
  // For v = 0.5 the sum is 127.5 + 0.5 = 128.0, and the shift drops the fraction bits, giving 128.
  const int64_t b = fixedShiftRight(fixedWrapAdd(fixedMul(v, fixedFromInt(255)), FIXED26_HALF), 26);
  return b > 255 ? 255 : static_cast<uint32_t>(b);
}

void readColorArray(PdfDocument* doc, const PdfArray* array, uint32_t* word) {
  const int32_t n = array != nullptr ? array->count : 0;
  if (n != 1 && n != 3 && n != 4) return;
  uint32_t bytes[4] = {};
  for (int32_t i = 0; i < n; ++i) {
    Fixed26 v = 0;
    if (readNumberValue(doc, &array->items[i], &v)) bytes[i] = colorByte(v);
  }
  uint32_t r, g, b;
  if (n == 1) {
    r = g = b = bytes[0];
  } else if (n == 3) {
    r = bytes[0], g = bytes[1], b = bytes[2];
  } else {
    uint32_t components[16] = {bytes[0], bytes[1], bytes[2], bytes[3]};
    uint8_t bgra[4] = {0, 0, 0, 255};
    colourToBgra(deviceCmykSpace(), components, bgra);
    // The converted bytes lie in blue, green, red order, so red comes from index 2.
    r = bgra[2], g = bgra[1], b = bgra[0];
  }
  *word = 0xFF000000u | (r << 16) | (g << 8) | b;
}

int32_t readFlagsValue(PdfDocument* doc, const PdfObject* value) {
  PdfValue v;
  if (value != nullptr && value->kind == KIND_REF) {
    resolveInto(doc, v.get(), value);
    value = v.get();
  }
  if (value == nullptr) return 0;
  // Taken without a fixed-point step, so all 32 flag bits stay as stored.
  if (value->kind == KIND_INT) return value->intValue;
  if (value->kind != KIND_REAL) return 0;
  // Rounded half up; a real beyond the 32-bit range keeps its low bits.
  return static_cast<int32_t>(static_cast<uint32_t>(fixedShiftRight(fixedWrapAdd(value->real, FIXED26_HALF), 26)));
}

}  // namespace vex
