// Finding a page's annotations: the one under a point of the displayed
// page (the one drawn last wins, and text-like annotations win over the
// shapes under them), one by its NM, and the pairing of annotations with
// their Popups. The page must be open; the caller holds the document mutex.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class PdfAnnot;
class PdfPage;

// x, y in page coordinates; a point on a border is not inside. Never a
// Popup, nor an annotation that is Hidden or NoView (an Invisible Link is
// found); null when none.
PdfAnnot* getAnnotFromPoint(const PdfPage* page, Fixed26 x, Fixed26 y);
// The first annotation in list order whose NM, decoded, equals name.
PdfAnnot* getAnnotByName(const PdfPage* page, const uint16_t* name);
// For a Popup, the page's annotation whose number is the Popup's Parent
// (the Popup itself when none); any other annotation as it is.
PdfAnnot* resolvePopupOwner(const PdfPage* page, PdfAnnot* annot);
// Null for null; a Popup itself; else the page's annotation named by the
// annotation's Popup, or null.
PdfAnnot* getAnnotPopup(const PdfPage* page, PdfAnnot* annot);

}  // namespace vex
