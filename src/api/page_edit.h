// The Page operations that add resources and content to a page, each under
// the document mutex, and the page's crop and media boxes in page space.
// The exports check the handles and the writable flag and load the page's
// content first.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class DocHandle;
class FormXObject;
class PageContent;
class PdfFont;
class PdfPage;
struct ResourceEntry;

// The page's resource entry for the object (named on first use), or null.
ResourceEntry* apiAddResFont(DocHandle* doc, PdfPage* page, PdfFont* font);
ResourceEntry* apiAddResImage(DocHandle* doc, PdfPage* page, int32_t imageObjNum);
ResourceEntry* apiAddResGState(DocHandle* doc, PdfPage* page, int32_t gstateObjNum);
ResourceEntry* apiAddResForm(DocHandle* doc, PdfPage* page, FormXObject* form);
// Appends the builder's text to the page as a new content stream; with
// flushFonts the page's fonts then write what they hold pending.
bool apiAddContent(DocHandle* doc, PdfPage* page, const PageContent* content, bool flushFonts);

// The CropBox (MediaBox) through the page matrix; the empty box for a null
// page. No mutex: the boxes change only under edits the caller orders.
FixedRect pageCropBox(const PdfPage* page);
FixedRect pageMediaBox(const PdfPage* page);

}  // namespace vex
