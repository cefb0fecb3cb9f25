// The page and the use of its content that a cell or block takes at its
// first render and keeps until it is destroyed (a record with document,
// page, pageIndex, cancel and contentHeld fields).
#pragma once

#include "api/doc_handle.h"
#include "api/page_handle.h"

namespace vex {

// Gives back the content use and the page the record holds.
template <typename Record>
void letGoOfPage(Record* r) {
  if (r->contentHeld) releasePageContent(r->document, r->page);
  r->contentHeld = false;
  if (r->page != nullptr) r->document->releasePage(r->page);
  r->page = nullptr;
}

// The record's document is closing: what it holds of the document goes
// now, and the record forgets the document, so that only its destroy is
// left (which then touches nothing of the document).
template <typename Record>
void detachFromDocument(Record* r) {
  letGoOfPage(r);
  r->document = nullptr;
}

// The page with one use of its content, both kept from one render to the
// next (a second render takes neither again); false when the content cannot
// be loaded, the page then given back, or when the record was detached.
template <typename Record>
bool holdPageContent(Record* r) {
  if (r->document == nullptr) return false;
  if (r->page == nullptr) r->page = r->document->getPage(r->pageIndex);
  if (!r->contentHeld) {
    if (loadPageContent(r->document, r->page, &r->cancel) == 0) {
      letGoOfPage(r);
      return false;
    }
    r->contentHeld = true;
  }
  return true;
}

}  // namespace vex
