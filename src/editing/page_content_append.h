// Appending content built by a PageContent to a page: the page's content is
// replayed on a probing device to learn what state it leaves behind (open
// saves, a clip, a matrix, an alpha), the new text is prefixed with what
// undoes that, stored as a new compressed stream at the end of Contents, and
// the page's content is compiled again. The caller holds the document mutex.
#pragma once

namespace vex {

class PageContent;
class PdfPage;

// False, and the page unchanged, when there is nothing to append, the
// page's content is not loaded, its replay fails or a stream cannot be
// made. With flushFonts the fonts of the page's resources then write their
// pending dictionaries and font programs.
bool addContent(PdfPage* page, const PageContent* content, bool flushFonts);

}  // namespace vex
