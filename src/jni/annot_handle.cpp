#include "jni/annot_handle.h"

#include "api/doc_handle.h"
#include "api/page_annots_api.h"
#include "api/page_handle.h"
#include "jni/jni_support.h"

namespace vex {

HandleUse<PageHandle> annotPage(jlong page) {
  auto p = fromHandle<PageHandle>(page);
  if (p == nullptr || p->doc == nullptr || p->page == nullptr) return {};
  if (p->contentLoaded == 0) p->contentLoaded = loadPageContent(p->doc, p->page, &p->status);
  return p;
}

jlong annotToHandle(PageHandle* page, PdfAnnotBase* annot) {
  if (page == nullptr || annot == nullptr) return 0;
  return toHandle(annot, page);
}

HandleUse<PdfAnnotBase> annotFromHandle(const PageHandle* page, jlong annot, PageHandle** owner) {
  if (page == nullptr || page->doc == nullptr) return {};
  // Held until the call ends: no removal, reload or page close of another
  // thread frees the annotation (or the page handle that gave it out) while
  // it is read.
  std::unique_lock<std::recursive_mutex> lock(page->doc->annotsLock);
  const void* from = nullptr;
  auto a = lookupHeld<PdfAnnotBase>(annot, &from);
  // The page handle that gave it out is live: its close orphans the handle.
  auto* giver = static_cast<PageHandle*>(const_cast<void*>(from));
  if (a == nullptr || giver == nullptr || giver->doc != page->doc) return {};
  if (!apiAnnotInPage(giver->doc, giver->page, a)) return {};
  if (owner != nullptr) *owner = giver;
  a.adoptLock(lock.release());
  return a;
}

HandleUse<PdfAnnotBase> annotForChange(const PageHandle* page, jlong annot) {
  PageHandle* owner = nullptr;
  auto a = annotFromHandle(page, annot, &owner);
  if (a == nullptr || !apiAnnotForChange(owner->doc, owner->page, a)) return {};
  return a;
}

}  // namespace vex
