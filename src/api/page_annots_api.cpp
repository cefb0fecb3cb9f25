/*
 * Answers questions about a page's annotation list under the document mutex, so that an index or
 * pointer is tested and used while no other holder of that mutex can change the list.
 */
#include "api/page_annots_api.h"

#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"
#include "editing/page_annots.h"

namespace vex {

int32_t apiGetRotate(DocHandle* doc, PdfPage* page) {
  (void)doc;
  return page != nullptr ? page->rotate : 0;
}

int32_t apiGetAnnotCount(DocHandle* doc, PdfPage* page) {
  if (doc == nullptr || page == nullptr) return 0;
  MutexHold hold(&doc->mutex);
  return page->annots.size();
}

PdfAnnotBase* apiGetAnnot(DocHandle* doc, PdfPage* page, int32_t index) {
  if (doc == nullptr || page == nullptr) return nullptr;
  MutexHold hold(&doc->mutex);
  if (index < 0 || index >= page->annots.size()) return nullptr;
  return page->annots[index];
}

bool apiAnnotForChange(DocHandle* doc, PdfPage* page, PdfAnnotBase* annot) {
  if (doc == nullptr || page == nullptr || annot == nullptr) return false;
  MutexHold hold(&doc->mutex);
  // Membership comes first because the cast and the call below work on the annotation itself: a
  // pointer that has left the list is refused by its address alone.
  if (page->annots.lastIndexOf(annot) < 0) return false;
  return giveAnnotObject(page, static_cast<PdfAnnot*>(annot));
}

bool apiAnnotInPage(DocHandle* doc, const PdfPage* page, const PdfAnnotBase* annot) {
  if (doc == nullptr || page == nullptr || annot == nullptr) return false;
  MutexHold hold(&doc->mutex);
  return page->annots.lastIndexOf(annot) >= 0;
}

}  // namespace vex
