// The Page operations that create ink, note, popup and text-markup
// annotations, each holding the document mutex around its creator. The
// exports check the handles and the writable flag and convert the Java
// arguments into page coordinates first; these operations do not repeat
// that. Each answers whether the annotation was created.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/path.h"

namespace vex {

class DocHandle;
class PdfAnnotBase;
class PdfPage;

// An Ink annotation stroking path (page coordinates) width wide in the
// colour 0xAARRGGBB.
bool apiAddAnnotInk(DocHandle* doc, PdfPage* page, const PathData* path, uint32_t color, Fixed26 width);

}  // namespace vex
