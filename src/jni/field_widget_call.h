// The two handles every form-field export takes: a live page handle and an
// annotation handle handed out by a page of the same document (a widget of
// another document would be changed under the wrong document's lock). For
// the rows that change the document, the writable flag too.
#pragma once

#include <jni.h>

#include "api/doc_handle.h"
#include "api/page_annots_api.h"
#include "api/page_handle.h"
#include "jni/annot_handle.h"
#include "jni/jni_support.h"

namespace vex {

struct FieldCall {
  HandleUse<PageHandle> page;
  HandleUse<PdfAnnotBase> annot;
  DocHandle* doc() const { return page->doc; }
};

// False (the export answers its failure value) unless both handles are
// live and of one document, and, when writable is asked, the document is;
// a direct annotation is then given its own object for the change.
inline bool fieldCall(jlong page, jlong annot, bool writable, FieldCall* out) {
  auto p = annotPage(page);
  if (p == nullptr || p->doc == nullptr || p->page == nullptr) return false;
  if (writable && p->doc->writable == 0) return false;
  PageHandle* owner = nullptr;
  auto a = annotFromHandle(p, annot, &owner);
  if (a == nullptr) return false;
  if (writable && !apiAnnotForChange(owner->doc, owner->page, a)) return false;
  out->page = std::move(p);
  out->annot = std::move(a);
  return true;
}

}  // namespace vex
