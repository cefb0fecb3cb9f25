// The drop-down button of an editable combo box: a light grey square with a
// bevelled edge and a black triangle at the right end of the field, painted
// straight onto the render device in device pixels when the widget is
// drawn. Screen decoration only: nothing goes into the document.
#pragma once

#include "base/geometry.h"

namespace vex {

class FormField;
class RenderDevice;

// Device units of the button.
constexpr int32_t kComboButtonWidth = 16;

// Draws the button for a combo box (Combo set, ReadOnly clear); nothing for
// any other field. rect is the widget's rectangle in page space, matrix the
// page-to-device matrix; the device is left with one default state whose
// CTM is matrix.
void drawChoiceField(const FormField* field, RenderDevice* device, const Matrix& matrix, const FixedRect& rect);

}  // namespace vex
