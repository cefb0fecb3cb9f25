/*
 * Runs the editing functions for a page's annotations on behalf of the exports. Apart from
 * annotRefWord, which only reads two fields, each operation checks its arguments, takes the
 * document mutex and passes the call on. Results are reduced to a pointer, a bool, or 1 and 0, so
 * a missing argument and a refused edit look the same to the caller. Removal takes a second lock
 * before the mutex because it frees the annotation.
 */
#include "api/page_annot_access_api.h"

#include "annots/pdf_annot.h"
#include "api/annot_numbers.h"
#include "api/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_geometry_edit_find.h"
#include "editing/page_annots.h"
#include "editing/page_annots_move.h"
#include "editing/page_flatten.h"

namespace vex {

PdfAnnot* apiGetAnnotFromPoint(DocHandle* doc, PdfPage* page, Fixed26 x, Fixed26 y) {
  if (doc == nullptr || page == nullptr) return nullptr;
  MutexHold hold(&doc->mutex);
  return getAnnotFromPoint(page, x, y);
}

PdfAnnot* apiGetAnnotByName(DocHandle* doc, PdfPage* page, const uint16_t* name) {
  if (doc == nullptr || page == nullptr || name == nullptr) return nullptr;
  MutexHold hold(&doc->mutex);
  return getAnnotByName(page, name);
}

int64_t annotRefWord(const PdfAnnot* annot) {
  if (annot == nullptr) return 0;
  // Object 12 of generation 1 gives 4294967296 + 12 = 4294967308. The casts to uint32_t keep a
  // negative number from spreading its sign bits into the generation half.
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(annot->refGen)) << 32) |
                              static_cast<uint32_t>(annot->refNum));
}

int32_t apiRemoveAnnot(DocHandle* doc, PdfPage* page, PdfAnnot* annot) {
  if (doc == nullptr || page == nullptr || annot == nullptr) return 0;
  // The annotation is freed: not while another thread reads it through its
  // handle (a script's destroy comes here too). Before the document mutex.
  std::lock_guard<std::recursive_mutex> annots(doc->annotsLock);
  MutexHold hold(&doc->mutex);
  // Tested with both locks held: if another thread removed the annotation while this one waited,
  // it is no longer in the list and must not be removed twice.
  if (page->annots.lastIndexOf(annot) < 0) return 0;
  return removeAnnot(page, annot, true) ? 1 : 0;
}

int32_t apiMoveAnnot(DocHandle* doc, PdfPage* pageFrom, PdfPage* pageTo, PdfAnnot* annot, const FixedRect& rect) {
  // The rectangle is tested before the mutex is taken, as the test needs nothing from the
  // document.
  if (doc == nullptr || pageFrom == nullptr || pageTo == nullptr || annot == nullptr || !apiAnnotRectOk(rect))
    return 0;
  MutexHold hold(&doc->mutex);
  return moveAnnot(pageFrom, pageTo, annot, &rect) ? 1 : 0;
}

int32_t apiCopyAnnot(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const FixedRect& rect) {
  if (doc == nullptr || page == nullptr || annot == nullptr || !apiAnnotRectOk(rect)) return 0;
  MutexHold hold(&doc->mutex);
  return copyAnnot(page, annot, &rect) ? 1 : 0;
}

int32_t apiRenderAnnotToBmp(DocHandle* doc, PdfPage* page, PdfAnnot* annot, Raster32* raster, bool swapRB) {
  if (doc == nullptr || page == nullptr || annot == nullptr || raster == nullptr) return 0;
  MutexHold hold(&doc->mutex);
  // renderAnnotToBmp reports success as 0, which is turned into the 1 these functions use.
  return page->renderAnnotToBmp(annot, raster, swapRB) == 0 ? 1 : 0;
}

bool apiFlate(DocHandle* doc, PdfPage* page) {
  if (doc == nullptr || page == nullptr) return false;
  MutexHold hold(&doc->mutex);
  return flattenAnnots(page);
}

bool apiFlateAnnot(DocHandle* doc, PdfPage* page, PdfAnnot* annot) {
  if (doc == nullptr || page == nullptr || annot == nullptr) return false;
  MutexHold hold(&doc->mutex);
  return flattenAnnot(page, annot);
}

}  // namespace vex
