// Two walks that start from an annotation: cloning it with everything it
// references under new numbers in the same document (Page.copyAnnot), and
// the export copy of it, a self-contained dictionary with every reference
// resolved and the page-bound keys removed (Page.exportAnnot). Callers hold
// the document mutex.
#pragma once

#include <cstdint>

#include "base/pdf_object.h"
#include "document/create/new_objects.h"

namespace vex {

class PdfDocument;
struct ObjectNumberMap;

// The clone of the annotation (without P, which the caller sets): (number,
// 0), or {0, 0}. Objects it references are cloned once each (popup,
// appearance streams, actions, replies); the document's pages are shared,
// not cloned.
ObjectRef cloneAnnotObject(PdfDocument* doc, int32_t objNum, int32_t gen);
// The clone of one object with the map of a clone in progress.
ObjectRef cloneObject(PdfDocument* doc, ObjectNumberMap* map, int32_t objNum, int32_t gen);
bool cloneDictRefs(PdfDocument* doc, ObjectNumberMap* map, PdfDict* dict);
bool cloneArrayRefs(PdfDocument* doc, ObjectNumberMap* map, PdfArray* array);

// Fills out with the annotation's entries, resolved, without P, AP, AS,
// StructParent, OC, Popup, IRT and R; an RC stream becomes a string of its
// decoded bytes. False when the annotation is not a dictionary.
bool copyAnnotForExport(PdfDocument* doc, PdfDict* out, int32_t objNum, int32_t gen);
// The same for an annotation dictionary held directly (in a page's Annots).
bool copyAnnotDictForExport(PdfDocument* doc, PdfDict* out, const PdfDict* annot);
void exportDictResolved(PdfDocument* doc, PdfDict* out, const PdfDict* in);
void exportArrayResolved(PdfDocument* doc, PdfArray* out, const PdfArray* in);

}  // namespace vex
