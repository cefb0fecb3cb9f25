// A page handle's reflow: the page's text and pictures collected under a
// scale and laid out for a column width, drawn at an offset and read back
// character by character.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

struct PageHandle;
class BitmapDeviceBase;
class PageReflower;

// Collects and lays out the page anew; the total height of the layout
// (0 when nothing could be collected).
Fixed26 apiReflowStart(PageHandle* page, Fixed26 width, Fixed26 scale, bool pictures);

// Draws the layout with its origin at the point, under the document mutex.
// False without a layout.
bool apiDrawReflow(PageHandle* page, BitmapDeviceBase* target, const FixedPoint& origin);

// The handle's reflower (null before apiReflowStart).
const PageReflower* apiReflower(const PageHandle* page);

}  // namespace vex
