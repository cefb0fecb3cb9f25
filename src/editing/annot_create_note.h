// Sticky notes (Text annotations with the Note icon) pinned at a point of
// the page, and the Popup annotation that shows a markup annotation's text,
// linked to it both ways. Both keep their size and stay upright on a
// rotated page (F 20 there). Points and rectangles are in page
// coordinates; the caller holds the document mutex.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class PdfAnnotBase;
class PdfPage;

// A 20 x 20 note centred on the point: Rect with its upper-left corner at
// (x - 10, y + 10) mapped into user space, C [1 1 128/255], an appearance
// of the Note icon over BBox [0 0 20 20]. Refused when the page is not
// open or something could not be made.
bool addAnnotText(PdfPage* page, const FixedPoint& point);

// A Popup over rect (placed as a stamp is) with Parent and Open; the
// parent's Popup then names it and the parent object keeps it as its
// popup. Refused, nothing stored, when the page is not open, the parent is
// not an annotation of its own object in this page's list, or something
// could not be made.
bool addAnnotPopup(PdfPage* page, PdfAnnotBase* parent, const FixedRect& rect, bool open);

}  // namespace vex
