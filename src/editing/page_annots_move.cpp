#include "editing/page_annots_move.h"

#include "annots/pdf_annot.h"
#include "base/pdf_value.h"
#include "document/copy/annot_clone.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "document/services/annot_services.h"
#include "editing/annot_geometry_edit_space.h"
#include "editing/page_annots.h"

namespace vex {

namespace {

// Appends ref to the page's Annots (stored; indirect from now on). The list
// of an open page must be in step with it.
bool appendToAnnots(PdfPage* page, int32_t objNum, int32_t gen) {
  PdfValue annots;
  ObjectRef indirect;
  if (!loadPageAnnots(page, annots.get(), &indirect)) return false;
  if (pageIsOpen(page) && page->annotCount != annots->array->count) return false;
  return arrayAppendRef(annots->array, objNum, gen) && storePageAnnots(page, annots.get(), indirect);
}

bool movable(const PdfPage* page, const PdfAnnot* annot) {
  return pageIsOpen(page) && annot != nullptr && annot->type != ANNOT_WIDGET && annot->doc == page->doc;
}

// Puts a removed annotation back at index of the page's Annots and list.
// Should Annots not be stored, the list holds it all the same (out of step
// with Annots, which the edits of the list then refuse) rather than lose
// the object the caller still points to.
void putBack(PdfPage* page, PdfAnnot* annot, int32_t index) {
  PdfValue annots;
  ObjectRef indirect;
  PdfObject item;
  setRefValue(&item, annot->refNum, annot->refGen);
  if (loadPageAnnots(page, annots.get(), &indirect) && arrayInsertAt(annots->array, index, &item))
    (void)storePageAnnots(page, annots.get(), indirect);
  (void)page->annots.insert(index, annot);  // the slot it left is still there
}

}  // namespace

bool moveAnnot(PdfPage* src, PdfPage* dest, PdfAnnot* annot, const FixedRect* rect) {
  if (!movable(src, annot) || !pageIsOpen(dest) || dest->doc != src->doc) return false;
  // A Locked annotation keeps its place: refused before anything is written.
  if (src == dest && rect != nullptr && (annot->flags & ANNOT_FLAG_LOCKED) != 0) return false;
  // Another page names the annotation by its object: a direct one gets one.
  if (src->annots.lastIndexOf(annot) < 0 || !giveAnnotObject(src, annot)) return false;
  const int32_t index = src->annots.lastIndexOf(annot);
  FixedRect user = annot->rect;
  if (rect != nullptr) user = pageRectToUser(src, *rect);
  if (src == dest) return rect == nullptr || annot->setRect(user);
  // Room on dest before anything changes; then off src (the object is ours
  // until dest lists it), onto dest.
  if (!dest->annots.reserveMore(1) || !removeAnnotAt(src, index, false)) return false;
  if (!appendToAnnots(dest, annot->refNum, annot->refGen)) {
    putBack(src, annot, index);
    return false;
  }
  (void)dest->annots.append(annot);  // room was made
  annot->setPage(dest->objNum, dest->gen);
  if (rect != nullptr) annot->setRect(user);
  return true;
}

bool copyAnnot(PdfPage* page, PdfAnnot* annot, const FixedRect* rect) {
  if (!movable(page, annot)) return false;
  // The copy is cloned from the annotation's object: a direct one gets one.
  if (!page->annots.reserveMore(1) || !giveAnnotObject(page, annot)) return false;
  PdfDocument* doc = page->doc;
  const ObjectRef clone = cloneAnnotObject(doc, annot->refNum, annot->refGen);
  if (clone.objNum == 0) return false;
  // The clone has no P yet: it names its new page before it is listed.
  PdfValue value;
  doc->getIndirectObject(value.get(), clone.objNum, clone.gen);
  if (value->kind != KIND_DICT || !dictSetRef(value->dict, "P", page->objNum, page->gen) ||
      !storeObjectCopy(doc, clone.objNum, clone.gen, value.get()) ||
      !appendToAnnots(page, clone.objNum, clone.gen))
    return false;
  PdfObject item;
  setRefValue(&item, clone.objNum, clone.gen);
  PdfAnnotBase* made = servicesOf(doc).annots()->createAnnot(doc, page->form, &item);
  (void)page->annots.append(made);  // room was made
  if (rect != nullptr && made != nullptr) static_cast<PdfAnnot*>(made)->setRect(pageRectToUser(page, *rect));
  return true;
}

}  // namespace vex
