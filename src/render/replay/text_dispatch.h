// Handing a shown string or TJ array to the device's text slot chosen by
// the font's kind (Type 3 or not) and writing mode, with the font loaded
// and the device's text flags kept.
#pragma once

#include "base/pdf_object.h"

namespace vex {

class RenderDevice;

// Nothing when optional content hides drawing, the value is null or the
// state has no font.
void dispatchShowText(RenderDevice* device, const PdfObject* string);
void dispatchShowTextArray(RenderDevice* device, const PdfArray* array);

}  // namespace vex
