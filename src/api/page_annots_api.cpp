#include "api/page_annots_api.h"

#include "api/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"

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

bool apiAnnotInPage(DocHandle* doc, const PdfPage* page, const PdfAnnotBase* annot) {
  if (doc == nullptr || page == nullptr || annot == nullptr) return false;
  MutexHold hold(&doc->mutex);
  return page->annots.lastIndexOf(annot) >= 0;
}

}  // namespace vex
