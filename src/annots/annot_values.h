// Readers of the number, colour and flag entries of annotation dictionaries:
// each resolves references and gives a default for what is not usable, so a
// malformed entry never fails a load.
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/pdf_object.h"

namespace vex {

class PdfDocument;

// An integer (as Fixed26) or a real, a reference resolved first; false and
// out untouched for anything else.
bool readNumberValue(PdfDocument* doc, const PdfObject* value, Fixed26* out);
// A colour component as a byte: 255 at 1.0 or more, 0 at 0 or less, else
// v x 255 rounded half up.
uint32_t colorByte(Fixed26 v);
// A C-style colour array into the RGB bytes of *word with alpha 255: one
// component is gray, three RGB, four CMYK (through the DeviceCMYK space in
// force); items that are no numbers count as 0. Any other count leaves *word.
void readColorArray(PdfDocument* doc, const PdfArray* array, uint32_t* word);
// F: an integer, a real rounded half up, a reference resolved to either;
// anything else (and no entry) 0.
int32_t readFlagsValue(PdfDocument* doc, const PdfObject* value);

}  // namespace vex
