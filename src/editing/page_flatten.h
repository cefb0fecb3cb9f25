// Flattening: an annotation's normal appearance drawn into the page content
// as a Form XObject placed as viewers place appearances, then the
// annotation taken off the page; a flattened widget's field leaves the form
// with its last widget. The drawing of one call goes into one appended
// content stream, and nothing is removed unless that append succeeded.
// The caller holds the document mutex.
#pragma once

namespace vex {

class PdfAnnotBase;
class PdfPage;

// One annotation of the page's list. False, nothing changed, when the page
// is not open, the annotation is not in its list, or the drawing could not
// be appended.
bool flattenAnnot(PdfPage* page, PdfAnnotBase* annot);

// Every annotation of the page (hidden ones and those without appearance
// are removed without drawing). True at once for a page without any.
bool flattenAnnots(PdfPage* page);

}  // namespace vex
