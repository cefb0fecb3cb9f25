// Appending content built by a PageContent to a page: the old content goes
// between a save of its own and the restore that opens the new text, so
// the new text starts from the state a page starts with whatever the old
// content left set. The page is replayed on a probing device first to count
// the saves it leaves open and its restores without a save. The new text
// is stored as a compressed stream at the end of Contents (the save as one
// at its start, the old items kept as they are) and the page's content is
// compiled again. The caller holds the document mutex.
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
