// Finding, removing, moving, copying, rendering and flattening a page's
// annotations, each under the document mutex. The exports check the
// handles, the writable flag and that the page's content (and so its
// annotation list) is loaded; these operations do not repeat that.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class DocHandle;
class PdfAnnot;
class PdfPage;
class Raster32;

// The annotation under (x, y) in page coordinates, the one drawn last
// first; null when none.
PdfAnnot* apiGetAnnotFromPoint(DocHandle* doc, PdfPage* page, Fixed26 x, Fixed26 y);
// The first annotation in list order whose NM, decoded, equals name unit
// for unit; null when none or name is null.
PdfAnnot* apiGetAnnotByName(DocHandle* doc, PdfPage* page, const uint16_t* name);

// (generation << 32) | object number of the annotation's dictionary; 0 for
// null. Reads a loaded field: no mutex.
int64_t annotRefWord(const PdfAnnot* annot);

// Takes the annotation off the page and deletes it (under the annotation
// lock, then the mutex): 1, or 0 when it is not in this page's list or the
// page could not be changed.
int32_t apiRemoveAnnot(DocHandle* doc, PdfPage* page, PdfAnnot* annot);
// Moves the annotation from pageFrom to the end of pageTo's list with rect
// (page coordinates): 1, or 0 when refused (a Widget, a page whose list is
// not loaded, an annotation not on pageFrom, pages of two documents, a
// rect past the annotation number limit).
int32_t apiMoveAnnot(DocHandle* doc, PdfPage* pageFrom, PdfPage* pageTo, PdfAnnot* annot, const FixedRect& rect);
// Appends to page a copy of the annotation (any page of the same document)
// and what it references under new numbers, with rect: 1 or 0 (0 too for
// a rect past the annotation number limit).
int32_t apiCopyAnnot(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const FixedRect& rect);

// Draws the annotation alone over the raster's pixels, its rectangle fitted
// to the whole raster (swapRB: the raster holds R, G, B, A in memory
// order). 1 when drawn, 0 for a null annotation or raster.
int32_t apiRenderAnnotToBmp(DocHandle* doc, PdfPage* page, PdfAnnot* annot, Raster32* raster, bool swapRB);

// Flattening into the page content: every annotation, or one of this page.
bool apiFlate(DocHandle* doc, PdfPage* page);
bool apiFlateAnnot(DocHandle* doc, PdfPage* page, PdfAnnot* annot);

}  // namespace vex
