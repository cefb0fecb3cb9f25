#include "api/page_size_lookup.h"

#include "api/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "document/pages/page_tree.h"
#include "document/pages/pdf_page.h"

namespace vex {

void lookupPageSize(DocHandle* doc, int32_t index, int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  // The tree walk reads a negative index as the first page.
  if (doc == nullptr || index < 0) return;
  if (doc->getCachedPageSize(index, width, height) == 1) return;
  int32_t objNum = 0;
  {
    MutexHold hold(&doc->mutex);
    int32_t i = index;
    const PdfPage* page = doc->pageTree.getPageLocked(&i);
    measurePageSize(page, width, height);
    if (page != nullptr) objNum = page->objNum;
  }
  // store takes the cache's mutex and checks the index against its records.
  doc->pageSizes.store(index, objNum, *width, *height);
}

}  // namespace vex
