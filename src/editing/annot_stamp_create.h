// Stamp annotations made on a page. A standard stamp carries only the name
// of a built-in stamp (the Stamp class draws it from Name). A bitmap stamp
// shows an image already in the document through a small image form that
// draws it over the stamp's rectangle, upright on the displayed page. The
// rectangles are given in page coordinates. The caller holds the document
// mutex.
#pragma once

#include <cstdint>
#include <string>

#include "base/geometry.h"
#include "document/create/new_objects.h"

namespace vex {

class PdfPage;

// The built-in stamp names by index 0-22 ("Draft" ... "InformationOnly");
// any other index gives row 0.
constexpr int32_t STANDARD_STAMP_COUNT = 23;
const char* standardStampName(int32_t index);

// Refused when the page is not open. F 20 (upright) on a rotated page,
// else 4; no appearance.
bool addAnnotStamp(PdfPage* page, const FixedRect& rect, int32_t index);
// Refused when the image's number is 0, the page is not open or the image
// form cannot be made. Name #vximg, IT StampImage, C [0 0 0], F 4.
bool addAnnotBitmap(PdfPage* page, ObjectRef image, const FixedRect& rect);

// The content of an image form: q, the matrix drawing the image's unit
// square over box (w x h in user space) from origin, turned by the page's
// rotation, then /i0 Do and Q; numbers with eight decimals whatever the
// locale.
std::string imageFormContent(int32_t rotation, const FixedRect& box, const FixedPoint& origin);
// A new form (BBox box, Resources << /XObject << /i0 image >> >>) drawing
// the image; {0, 0} when it could not be made.
ObjectRef createImageForm(PdfPage* page, ObjectRef image, const FixedRect& box, const FixedPoint& origin);

}  // namespace vex
