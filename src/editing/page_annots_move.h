// Moving an annotation to another page and copying one onto a page: the
// annotation objects stay owned by exactly one list, Annots of both pages
// change with the lists, and a refusal changes nothing. Widgets belong to
// their fields and are neither moved nor copied. The caller holds the
// document mutex.
#pragma once

#include "base/geometry.h"

namespace vex {

class PdfAnnot;
class PdfPage;

// Moves annot from src (where it must be listed) to the end of dest; its P
// names dest. With rect (page coordinates of src) the annotation gets that
// rectangle in user space. Refused for a null or closed page, a null
// annotation, a widget, one not on src, or pages of another document.
bool moveAnnot(PdfPage* src, PdfPage* dest, PdfAnnot* annot, const FixedRect* rect);
// A clone of annot with everything it references under new numbers,
// appended to page (P names it), given rect (page coordinates) when set.
// Refused for a closed page, a null annotation, a widget, a direct one or
// one of another document.
bool copyAnnot(PdfPage* page, PdfAnnot* annot, const FixedRect* rect);

}  // namespace vex
