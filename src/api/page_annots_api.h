// The page's annotation list as the application sees it: count, entries by
// index, and whether an annotation is still one of the page's (annotation
// handles are checked against it before use). Each takes the document mutex.
#pragma once

#include <cstdint>

namespace vex {

class DocHandle;
class PdfPage;
class PdfAnnotBase;

// The page's rotation in degrees as the page holds it (no lock: a field of
// the loaded page); 0 for a null page.
int32_t apiGetRotate(DocHandle* doc, PdfPage* page);
// Entries in the page's annotation list.
int32_t apiGetAnnotCount(DocHandle* doc, PdfPage* page);
// The entry at index; null outside 0..count-1.
PdfAnnotBase* apiGetAnnot(DocHandle* doc, PdfPage* page, int32_t index);
// Readies an annotation of the page's list for a change that writes it: a
// direct one (its dictionary inside Annots) is given an object of its own
// first, so that the change is made as for an indirect annotation. True
// when the annotation has an object; false, nothing changed, otherwise.
bool apiAnnotForChange(DocHandle* doc, PdfPage* page, PdfAnnotBase* annot);
// True when annot is an entry of the page's list now (compares addresses
// only: annot may be a freed one).
bool apiAnnotInPage(DocHandle* doc, const PdfPage* page, const PdfAnnotBase* annot);

}  // namespace vex
