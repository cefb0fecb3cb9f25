/*
 * Adds links, stamps, attachments and rich media to a page: each call checks its arguments, takes
 * the document mutex and returns the matching creator's answer. The checks come before the lock,
 * so refused input never waits for it. A link to a page also borrows its target page from the
 * document and has to give it back.
 */
#include "api/page_annot_create_links.h"

#include "api/annot_numbers.h"
#include "api/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_create_media.h"
#include "editing/annot_link.h"
#include "editing/annot_stamp_create.h"

namespace vex {

bool apiAddAnnotGoto(DocHandle* doc, PdfPage* page, const FixedRect& rect, int32_t destPage, Fixed26 top) {
  if (doc == nullptr || page == nullptr || destPage < 0 || !apiAnnotRectOk(rect) || !apiAnnotFixedOk(top))
    return false;
  // getPage takes the mutex itself; the page is held until the link names it.
  PdfPage* dest = doc->getPage(destPage);
  if (dest == nullptr) return false;
  bool done = false;
  {
    // The inner block ends the lock before releasePage, which like getPage is called without it.
    // The release runs whether or not the link was made.
    MutexHold hold(&doc->mutex);
    done = addAnnotGoto(page, rect, dest, top);
  }
  doc->releasePage(dest);
  return done;
}

bool apiAddAnnotURI(DocHandle* doc, PdfPage* page, const FixedRect& rect, const char* uri) {
  if (doc == nullptr || page == nullptr || uri == nullptr || !apiAnnotRectOk(rect)) return false;
  MutexHold hold(&doc->mutex);
  return addAnnotURI(page, rect, uri);
}

bool apiAddAnnotStamp(DocHandle* doc, PdfPage* page, const FixedRect& rect, int32_t icon) {
  if (doc == nullptr || page == nullptr || !apiAnnotRectOk(rect)) return false;
  MutexHold hold(&doc->mutex);
  return addAnnotStamp(page, rect, icon);
}

bool apiAddAnnotAttachment(DocHandle* doc, PdfPage* page, const char* path, int32_t icon, const FixedRect& rect) {
  if (doc == nullptr || page == nullptr || path == nullptr || !apiAnnotRectOk(rect)) return false;
  MutexHold hold(&doc->mutex);
  return addAnnotAttachment(page, path, rect, icon);
}

bool apiAddAnnotBitmap(DocHandle* doc, PdfPage* page, int32_t image, const FixedRect& rect) {
  // Object number 0 never names a PDF object, so an image must be above 0; its reference is built
  // with generation 0.
  if (doc == nullptr || page == nullptr || image <= 0 || !apiAnnotRectOk(rect)) return false;
  MutexHold hold(&doc->mutex);
  return addAnnotBitmap(page, ObjectRef{image, 0}, rect);
}

bool apiAddAnnotRichMedia(DocHandle* doc, PdfPage* page, const char* playerPath, const char* contentPath,
                          int32_t type, int32_t image, const FixedRect& rect) {
  // A null playerPath is passed on, since only the content file and the image are required.
  if (doc == nullptr || page == nullptr || contentPath == nullptr || image <= 0 || !apiAnnotRectOk(rect))
    return false;
  MutexHold hold(&doc->mutex);
  return addAnnotRichMedia(page, playerPath, contentPath, rect, type, ObjectRef{image, 0});
}

}  // namespace vex
