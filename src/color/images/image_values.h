// How image dictionaries read their numbers: whole numbers, values on the
// 0-255 scale, and arrays of pairs (Decode, colour-key Mask).
#pragma once

#include <cstdint>

#include "base/pdf_object.h"

namespace vex {

class PdfDocument;

// An integer or real v (a reference resolved through doc when there is
// one): 255 when v >= 1, 0 when v <= 0, else v x 255 rounded; other kinds 0.
int32_t readUnitByte(PdfDocument* doc, const PdfObject* value);

// Elements 2k and 2k + 1 into lo[k] and hi[k] for up to 16 pairs, as whole
// numbers or as 0-255 values. An odd last element leaves its upper bound 0.
void readValuePairs(PdfDocument* doc, const PdfArray* array, bool wholeNumbers, int32_t* lo, int32_t* hi);

}  // namespace vex
