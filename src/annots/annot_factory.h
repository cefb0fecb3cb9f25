// Making annotation objects: createAnnot chooses the class by Subtype, and
// the annotation services that pages use to make theirs.
#pragma once

#include "annots/pdf_annot.h"

namespace vex {

// A new loaded annotation for an Annots item (a reference or a direct
// dictionary), owned by the caller; null when the item is not a dictionary
// or its Subtype is missing or no name. An unknown Subtype gives the base
// class with type 0.
PdfAnnot* createAnnot(PdfDocument* doc, AcroForm* form, const PdfObject* item);
// The same for a caller that has resolved the item already: dict is the
// item's dictionary as it resolved, which is not read again.
PdfAnnot* createAnnotOfDict(PdfDocument* doc, AcroForm* form, const PdfObject* item, const PdfDict* dict);

// The type code of a Subtype name (exact, case-sensitive), 0 for any other.
int32_t annotTypeFromName(const char* name);

// The services to install in an engine's service set (one shared object).
AnnotServices* annotServiceImpl();

}  // namespace vex
