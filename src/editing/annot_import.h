// Annotation export and import: an annotation's dictionary as exported
// (direct ones as their indirect twins), and such a dictionary (PDF object
// text, "<<" at its first byte) placed on a page again. The dictionary is
// kept whole and re-anchored only: a new object number, the target page as
// P, a new rectangle and the flags of a new annotation. The caller holds the
// document mutex around importAnnot; the parsing needs no lock.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/pdf_object.h"
#include "document/create/new_objects.h"

namespace vex {

class PdfAnnot;
class PdfPage;

// The annotation's exported dictionary (PdfAnnot::exportDict); a direct
// annotation of the open page exports the dictionary Annots holds for it,
// as its indirect twin would. False when the class does not export, the
// annotation is not on the page or its dictionary does not load.
bool exportPageAnnot(PdfPage* page, PdfAnnot* annot, PdfDict* out);

// Parses export data into out (cleared first). False, out empty, unless the
// data is one whole dictionary: it begins with "<<", every bracket, string
// and comment in it closes, and only white space follows its ">>" (data cut
// short is refused, not read as the part that came). The parser reads the
// given bytes only, never past them.
bool parseAnnotData(const uint8_t* data, int64_t size, PdfDict* out);

// Whether the subtype is placed upright (FileAttachment, Stamp, Text, Popup):
// F 20 and the rectangle anchored at its mapped upper-left corner on a
// rotated page.
bool isUprightSubtype(const char* subtype);

// Stores a copy of dict as a new annotation of the page with Type Annot,
// Subtype as it is, Rect (rect in page coordinates, upright for the four
// subtypes above), P the page and F 4 (20 for an upright subtype on a
// rotated page); every other entry is kept. On a page whose content is not
// loaded it is listed in Annots only. Refused (nothing stored) when Subtype
// is absent or not a name. The new reference, or {0, 0}.
ObjectRef importAnnot(PdfPage* page, const PdfDict* dict, const FixedRect& rect);

}  // namespace vex
