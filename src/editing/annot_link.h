// Link annotations made on a page: an invisible, borderless rectangle (no
// F, no appearance; H /I, Border [0 0 0], BS width 0) that goes to a page
// of the same document (Dest [page /FitH top]) or opens a URI (A << /S /URI
// >>). The rectangle is given in page coordinates. The caller holds the
// document mutex.
#pragma once

#include "base/geometry.h"

namespace vex {

class PdfPage;

// Refused when the page is not open, or dest is null, of another document
// or has no object of its own.
bool addAnnotGoto(PdfPage* page, const FixedRect& rect, const PdfPage* dest, Fixed26 top);
// uri: NUL-terminated bytes written as they are; refused when null or the
// page is not open.
bool addAnnotURI(PdfPage* page, const FixedRect& rect, const char* uri);

}  // namespace vex
