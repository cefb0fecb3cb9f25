// Number readers of the image dictionaries.
#include "color/images/image_values.h"

#include "color/images/pdf_image.h"
#include "color/value_reading.h"

namespace vex {

// Turns dictionary numbers into ints, one at a time or as pairs of lower and upper bounds, with a
// null value read as 0 on the byte scale.
int32_t readUnitByte(PdfDocument* doc, const PdfObject* value) {
  if (value == nullptr) return 0;
  const Fixed26 v = readFixed(doc, value);
  if (v >= FIXED26_ONE) return 255;
  if (v <= 0) return 0;
  // Adding half before the shift rounds to nearest: 0.5 gives 127.5, which becomes 128.
  return static_cast<int32_t>((v * 255 + FIXED26_HALF) >> 26);
}

void readValuePairs(PdfDocument* doc, const PdfArray* array, bool wholeNumbers, int32_t* lo, int32_t* hi) {
  for (int32_t k = 0; k < kImageMaxComponents; ++k) {
    const int64_t i = 2 * static_cast<int64_t>(k);
    // Slots past the array's end keep what the caller had in them.
    if (i >= array->count) break;
    const PdfObject* a = &array->items[i];
    const PdfObject* b = i + 1 < array->count ? &array->items[i + 1] : nullptr;
    lo[k] = wholeNumbers ? readWhole(doc, a) : readUnitByte(doc, a);
    hi[k] = b == nullptr ? 0 : wholeNumbers ? readWhole(doc, b) : readUnitByte(doc, b);
  }
}

}  // namespace vex
