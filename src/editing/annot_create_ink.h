// Ink annotations made from a freehand path: the path stroked with round
// caps and joins as the appearance, its subpaths (curves flattened) as the
// strokes of InkList. The path is given in page coordinates; the caller
// holds the document mutex.
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/path.h"

namespace vex {

class PdfPage;

// C, CA when the alpha is 251 or less, InkList, BS << /Type /Border /W width
// /S /S >>, F 4; the appearance names an alpha state gs0 when the alpha is
// below 250. Refused (nothing stored) when the page is not open, the path
// is empty or its content text would pass 2 GiB, or when something could
// not be made.
bool addAnnotInk(PdfPage* page, const PathData& path, uint32_t color, Fixed26 width);

}  // namespace vex
