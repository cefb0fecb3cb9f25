// Loading, releasing and replaying page content under the document mutex.
#include "api/doc_handle.h"
#include "api/page_handle.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"

namespace vex {

int32_t loadPageContent(DocHandle* doc, PdfPage* page, std::atomic<int32_t>* status) {
  if (doc == nullptr || page == nullptr) return 0;
  MutexHold hold(&doc->mutex);
  return page->loadContent(status);
}

void releasePageContent(DocHandle* doc, PdfPage* page) {
  if (doc == nullptr || page == nullptr) return;
  MutexHold hold(&doc->mutex);
  page->unloadContent();
}

int32_t renderPage(DocHandle* doc, PdfPage* page, RenderDeviceBase* device, const Matrix& matrix, bool drawAnnots,
                   std::atomic<int32_t>* status) {
  // An absent page has nothing to draw: complete.
  if (doc == nullptr || page == nullptr) return 0;
  // The order of the tests decides the result: a missing page has already given 0, even without a
  // device, while an existing page without a device is a failure, 5.
  if (device == nullptr) return 5;
  MutexHold hold(&doc->mutex);
  // Any nonzero result of the run becomes 5, so a caller learns only whether drawing completed.
  return page->runPageContent(device, matrix, drawAnnots, status) == 0 ? 0 : 5;
}

int32_t renderPageThumb(DocHandle* doc, PdfPage* page, Raster32* target, int32_t out[4]) {
  // A missing document or page leaves out untouched, so the caller cannot read it after this 0.
  if (doc == nullptr || page == nullptr) return 0;
  MutexHold hold(&doc->mutex);
  return page->renderThumb(target, out);
}

}  // namespace vex
