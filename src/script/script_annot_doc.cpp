// The Doc members that hand out Annot objects: getAnnot (by page and name)
// and getAnnots (the annotations of a page, or of every page). Arguments are
// read first; each page is then taken, loaded and searched with no engine
// call between, and each Annot object takes over one page reference and one
// content load of its own.
#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "api/page_annot_access_api.h"
#include "api/page_annots_api.h"
#include "api/page_handle.h"
#include "script/script_annot.h"
#include "script/script_annot_props.h"
#include "script/script_binding.h"
#include "script/script_doc_ref.h"

namespace vex {

namespace {

// Pushes the Doc object the member was called on (the global one for a
// bare call).
void pushThisDoc(duk_context* ctx) {
  duk_push_this(ctx);
  if (duk_is_undefined(ctx, -1)) {
    duk_pop(ctx);
    duk_push_global_object(ctx);
  }
}

// Puts the plain "doc" of the object at obj: the Doc object at docObj.
void putDocProperty(duk_context* ctx, duk_idx_t obj, duk_idx_t docObj) {
  if (!duk_is_object(ctx, obj)) return;
  duk_dup(ctx, docObj);
  duk_put_prop_string(ctx, obj, "doc");
}

// Takes page index with one content load: null (nothing held) when there is
// no such page or its content does not load.
PdfPage* takeLoadedPage(DocHandle* doc, int32_t index) {
  if (index < 0 || index >= doc->getPageCount()) return nullptr;
  PdfPage* page = doc->getPage(index);
  if (page == nullptr) return nullptr;
  if (loadPageContent(doc, page, nullptr) == 0) {
    doc->releasePage(page);
    return nullptr;
  }
  return page;
}

void givePageBack(DocHandle* doc, PdfPage* page) {
  releasePageContent(doc, page);
  doc->releasePage(page);
}

// Appends Annot objects for every annotation of page index to the array at
// arr from position *next on. Each object gets a page reference and load
// taken for it alone, handed over before anything is pushed; the objects
// already made keep the content loaded, so the list stays as it was read.
void appendPageAnnots(duk_context* ctx, DocHandle* doc, int32_t index, duk_idx_t arr, duk_idx_t docObj,
                      duk_uarridx_t* next) {
  for (int32_t i = 0;; i++) {
    PdfPage* own = takeLoadedPage(doc, index);
    if (own == nullptr) return;
    const bool past = i >= apiGetAnnotCount(doc, own);
    PdfAnnotBase* annot = past ? nullptr : apiGetAnnot(doc, own, i);
    if (annot == nullptr) {
      givePageBack(doc, own);
      if (past) return;
      continue;
    }
    const duk_idx_t obj = buildAnnotObject(ctx, doc, own, annot);  // takes own over
    if (duk_is_null(ctx, obj)) {
      duk_pop(ctx);
      continue;
    }
    putDocProperty(ctx, obj, docObj);
    duk_put_prop_index(ctx, arr, (*next)++);
  }
}

}  // namespace

duk_ret_t docGetAnnot(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  const duk_idx_t arguments = duk_get_top(ctx);
  int32_t index = 0;
  const uint16_t* name = nullptr;
  if (arguments == 1 && duk_is_object(ctx, 0)) {
    const PropReader r{ctx, 0};
    if (hasProp(r, "nPage")) index = intOrDefaultOf(readNumberProp(r, "nPage"), -1);
    if (hasProp(r, "cName")) {
      duk_get_prop_string(ctx, 0, "cName");
      name = pushTextUnitsOf(ctx, -1);
    }
  } else {
    // Both positional arguments are read: a missing one is the engine's error.
    index = intOrDefaultOf(duk_to_number(ctx, 0), -1);
    name = pushTextUnitsOf(ctx, 1);
  }
  if (name == nullptr) {
    duk_push_null(ctx);
    return 1;
  }
  PdfPage* page = takeLoadedPage(doc, index);
  PdfAnnot* annot = page != nullptr ? apiGetAnnotByName(doc, page, name) : nullptr;
  if (annot == nullptr) {
    if (page != nullptr) givePageBack(doc, page);
    duk_push_null(ctx);
    return 1;
  }
  pushThisDoc(ctx);
  const duk_idx_t docObj = duk_get_top_index(ctx);
  const duk_idx_t obj = buildAnnotObject(ctx, doc, page, static_cast<PdfAnnotBase*>(annot));
  putDocProperty(ctx, obj, docObj);
  return 1;
}

duk_ret_t docGetAnnots(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  int32_t first = 0, last = -1;
  bool all = true;
  if (duk_get_top(ctx) >= 1 && duk_is_object(ctx, 0)) {
    const PropReader r{ctx, 0};
    if (hasProp(r, "nPage")) {
      first = last = intOrDefaultOf(readNumberProp(r, "nPage"), -1);
      all = false;
    }
  }
  if (all) last = doc->getPageCount() - 1;
  pushThisDoc(ctx);
  const duk_idx_t docObj = duk_get_top_index(ctx);
  const duk_idx_t arr = duk_push_array(ctx);
  duk_uarridx_t next = 0;
  for (int32_t i = first; i >= 0 && i <= last; i++) appendPageAnnots(ctx, doc, i, arr, docObj, &next);
  return 1;
}

}  // namespace vex
