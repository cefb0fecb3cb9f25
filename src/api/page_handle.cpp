/*
 * Builds handles with nothing loaded or extracted yet; when allocation fails the page reference
 * goes back, so the caller has nothing to release.
 */
#include "api/page_handle.h"

#include <new>

#include "api/doc_handle.h"

namespace vex {

PageHandle* newPageHandle(DocHandle* doc, PdfPage* page, int32_t index) {
  PageHandle* p = new (std::nothrow) PageHandle;
  if (p == nullptr) {
    doc->releasePage(page);
    return nullptr;
  }
  p->doc = doc;
  p->page = page;
  p->index = index;
  p->contentLoaded = 0;
  p->textExtracted = 0;
  p->status.store(0, std::memory_order_release);
  return p;
}

}  // namespace vex
