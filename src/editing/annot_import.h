// Annotation import: a dictionary exported from an annotation (PDF object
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

class PdfPage;

// Parses export data into out (cleared first). False, out empty, unless the
// data begins with "<<"; the parser reads the given bytes only, never past
// them. Truncated data yields what was read.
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
