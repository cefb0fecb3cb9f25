// The Page operations that create ink, note, popup and text-markup
// annotations, each holding the document mutex around its creator. The
// exports check the handles and the writable flag and convert the Java
// arguments into page coordinates first; these operations do not repeat
// that. Each answers whether the annotation was created. A coordinate or
// width past the annotation number limit (NaN and the infinities arrive
// saturated, past it) is refused before anything is made.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/grow_array.h"
#include "base/path.h"

namespace vex {

class DocHandle;
class PageTextObjs;
class PdfAnnotBase;
class PdfPage;

// An Ink annotation stroking path (page coordinates) width wide in the
// colour 0xAARRGGBB.
bool apiAddAnnotInk(DocHandle* doc, PdfPage* page, const PathData* path, uint32_t color, Fixed26 width);

// A Note centred on the point (page coordinates).
bool apiAddAnnotText(DocHandle* doc, PdfPage* page, const FixedPoint& point);

// A Popup over rect (page coordinates) for parent. Refused without calling
// the creator when, under the mutex, parent is not in the page's list or
// is of a kind that has no popup (Link, FreeText, Popup, Sound, Movie,
// Widget, Screen, PrinterMark, TrapNet, Watermark, 3D).
bool apiAddAnnotPopup(DocHandle* doc, PdfPage* page, PdfAnnotBase* parent, const FixedRect& rect, bool open);
// Whether an annotation of the type code may have a Popup made for it.
bool popupParentKindAllowed(int32_t typeCode);

// A markup of the type over count rectangles (page coordinates), each the
// quadrilateral (x0, y1), (x1, y1), (x0, y0), (x1, y0). Refused for no
// rectangle or for more than the quadrilateral points can be counted.
bool apiAddAnnotMarkup(DocHandle* doc, PdfPage* page, const FixedRect* rects, int64_t count, uint32_t color,
                       int32_t type);

// The rectangles marking the extracted characters index1..index2 (either
// order; the end limited to the last character), joined while they stay on
// one line and near each other; spaces are skipped and a range ending on
// one ends before it. False (out left empty) for a negative index, no
// characters, a range of spaces only, or when memory ran out.
bool markupRectsOfChars(const PageTextObjs* chars, int32_t index1, int32_t index2, GrowArray<FixedRect>* out);

}  // namespace vex
