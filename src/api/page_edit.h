// The Page operations that add resources and content to a page, each under
// the document mutex, and the page's crop and media boxes in page space.
// The exports check the handles and the writable flag and load the page's
// content first.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class ContentBuilder;
class DocHandle;
class FormXObject;
class PdfFont;
class PdfPage;
struct MadeObject;
struct NamedResource;

// The object named in the page's resources (on first use; an object already
// there keeps its name), as the handle record of `holder` (the page handle
// whose close ends it): the same holder and object give the same record.
// Null for a missing argument, an image or graphics state of the other
// kind, or a failure.
NamedResource* apiAddResFont(DocHandle* doc, const void* holder, PdfPage* page, const PdfFont* font);
NamedResource* apiAddResImage(DocHandle* doc, const void* holder, PdfPage* page, const MadeObject* image);
NamedResource* apiAddResGState(DocHandle* doc, const void* holder, PdfPage* page, const MadeObject* gstate);
NamedResource* apiAddResForm(DocHandle* doc, const void* holder, PdfPage* page, FormXObject* form);
// Appends the builder's text to the page as a new content stream; with
// flushFonts the page's fonts then write what they hold pending. Refused
// (false, nothing appended) when the builder named a resource the page does
// not hold under that name: one of another page, form or document.
bool apiAddContent(DocHandle* doc, PdfPage* page, const ContentBuilder* content, bool flushFonts);

// The CropBox (MediaBox) through the page matrix; the empty box for a null
// page. No mutex: the boxes change only under edits the caller orders.
FixedRect pageCropBox(const PdfPage* page);
FixedRect pageMediaBox(const PdfPage* page);

}  // namespace vex
