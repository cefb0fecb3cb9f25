// What a page handle holds of its document (its content load, its page
// reference, the handles it gave out), given back by Page.close and, for
// pages still open, by their document's close.
#pragma once

namespace vex {

struct PageHandle;

// Gives everything back and leaves the handle's record holding nothing of
// the document; a second call does nothing.
void releasePageHandle(PageHandle* page);

// Drops what the handle made from the page's content (its characters, its
// reflow layout, the resource and annotation handles it gave out); the page
// and its content stay held.
void dropPageRecords(PageHandle* page);

}  // namespace vex
