// Annotations moved as data or as references: an annotation's dictionary
// written out as PDF object text (export data, "<<" at its first byte),
// recreated on a page from such text at a new rectangle (import), and an
// annotation object the document already holds inserted into a page's
// Annots (at the end or at an index). Each holds the document mutex around
// its document work; parsing the import data needs no lock.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class DocHandle;
class GrowableMemoryStream;
class IoStream;
class PdfAnnot;
class PdfPage;

// The annotation's export dictionary written into out (a direct
// annotation of page as its indirect twin's): 1, or 0 (nothing written)
// when the annotation refuses to export.
int32_t apiExportAnnot(DocHandle* doc, PdfPage* page, PdfAnnot* annot, GrowableMemoryStream* out);

// The export data read from the stream (its whole size) made into a new
// annotation of the page at rect (page coordinates): 1 when one was made.
// 0 for data shorter than two bytes or not starting with "<<", for a
// dictionary without a Subtype name, a rect past the annotation number
// limit, or when nothing could be stored. The
// parser reads the stream's bytes only, never past them.
int32_t apiImportAnnot(DocHandle* doc, PdfPage* page, IoStream* data, const FixedRect& rect);

// The annotation dictionary (objNum, gen) inserted into the page's Annots
// and annotation list at the end or at index: 1 when inserted, 0 when the
// insertion refused (not an annotation dictionary, an index outside
// 0..count, a list out of step, a failed store).
int32_t apiAddAnnot(DocHandle* doc, PdfPage* page, int32_t objNum, int32_t gen);
int32_t apiAddAnnot2(DocHandle* doc, PdfPage* page, int32_t objNum, int32_t gen, int32_t index);

}  // namespace vex
