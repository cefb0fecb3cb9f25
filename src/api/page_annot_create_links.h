// The Page operations that create links, stamps, attachments and rich media
// on a page: each holds the document mutex around its creator and answers
// what the creator did (true: the annotation is on the page). Rectangles
// are in page coordinates; the exports check the handles and the writable
// flag and convert the Java arguments first. A rectangle or top past the
// annotation number limit (NaN and the infinities arrive saturated, past
// it) is refused before anything is made.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class DocHandle;
class PdfPage;

// A link to page destPage (from 0) at FitH top; false when that index has
// no page.
bool apiAddAnnotGoto(DocHandle* doc, PdfPage* page, const FixedRect& rect, int32_t destPage, Fixed26 top);
// A link opening uri (UTF-8, NUL-terminated).
bool apiAddAnnotURI(DocHandle* doc, PdfPage* page, const FixedRect& rect, const char* uri);
// A standard stamp: icon a row 0-22 of the stamp table, any other number
// row 0 (Draft).
bool apiAddAnnotStamp(DocHandle* doc, PdfPage* page, const FixedRect& rect, int32_t icon);
// The file at path embedded under an icon (1 Graph, 2 Paperclip, 3 Tag,
// other PushPin).
bool apiAddAnnotAttachment(DocHandle* doc, PdfPage* page, const char* path, int32_t icon, const FixedRect& rect);
// A stamp showing image object {image, 0} over rect.
bool apiAddAnnotBitmap(DocHandle* doc, PdfPage* page, int32_t image, const FixedRect& rect);
// Rich media: the content file, the player file (null or empty: none), the
// media type and the poster image object {image, 0}.
bool apiAddAnnotRichMedia(DocHandle* doc, PdfPage* page, const char* playerPath, const char* contentPath,
                          int32_t type, int32_t image, const FixedRect& rect);

}  // namespace vex
