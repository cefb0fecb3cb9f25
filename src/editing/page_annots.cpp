#include "editing/page_annots.h"

#include "annots/pdf_annot.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "document/services/annot_services.h"

namespace vex {

namespace {

// The page dictionary stored as the page's changed object.
bool storePageDict(PdfPage* page) {
  return page->objNum > 0 && storeDictCopy(page->doc, page->objNum, page->gen, &page->dict);
}

// Whether the list of an open page still runs parallel to its Annots array.
bool listInStep(const PdfPage* page, const PdfObject* annots) {
  return !pageIsOpen(page) || page->annotCount == annots->array->count;
}

// Whether ref loads as an annotation dictionary (a Subtype name).
bool isAnnotObject(PdfDocument* doc, ObjectRef ref) {
  if (ref.objNum <= 0) return false;
  PdfValue v;
  doc->getIndirectObject(v.get(), ref.objNum, ref.gen);
  if (v->kind != KIND_DICT) return false;
  const PdfObject* subtype = dictFind(v->dict, "Subtype");
  return subtype != nullptr && subtype->kind == KIND_NAME;
}

// An annotation leaving the page's list: no annotation left there keeps
// pointing at it as its Popup, and it keeps no pointer to a Popup of this
// page (either would outlive what it points to).
void unlinkPopups(PdfPage* page, PdfAnnotBase* leaving, bool destroyed) {
  for (int32_t i = 0; i < page->annotCount; ++i) {
    auto* a = static_cast<PdfAnnot*>(page->annots[i]);
    if (a != nullptr && a->popup == leaving) a->setPopup(nullptr);
  }
  if (!destroyed && leaving != nullptr) leaving->setPopup(nullptr);
}

}  // namespace

bool pageIsOpen(const PdfPage* page) { return page != nullptr && page->useCount > 0; }

int32_t uprightAnnotFlags(const PdfPage* page) {
  return page->rotate % 360 != 0 ? ANNOT_F_PRINT_NO_ROTATE : ANNOT_F_PRINT;
}

bool initAnnotDict(const PdfPage* page, PdfDict* dict, const char* subtype, const FixedRect& rect,
                   ObjectRef appearance, int32_t flags) {
  bool ok = dictSetName(dict, "Type", "Annot") && dictSetName(dict, "Subtype", subtype) &&
            dictSetRect(dict, "Rect", &rect) && dictSetRef(dict, "P", page->objNum, page->gen);
  if (flags != 0) ok = ok && dictSetInt(dict, "F", flags);
  if (appearance.objNum != 0) {
    PdfDict ap;
    ok = ok && dictSetRef(&ap, "N", appearance.objNum, appearance.gen) && dictSetDict(dict, "AP", &ap);
  }
  return ok;
}

bool loadPageAnnots(PdfPage* page, PdfObject* out, ObjectRef* indirect) {
  *indirect = {0, 0};
  const PdfObject* entry = dictFind(&page->dict, "Annots");
  if (entry != nullptr && entry->kind == KIND_REF) *indirect = {entry->objNum, entry->gen};
  resolveInto(page->doc, out, entry);
  if (out->kind == KIND_ARRAY) return true;
  return setArrayValue(out) != nullptr;
}

bool setPageEntry(PdfPage* page, const char* key, const PdfObject* value) {
  PdfValue old;
  const PdfObject* current = dictFind(&page->dict, key);
  if (current != nullptr && !old.copyFrom(current)) return false;
  const bool set = value != nullptr ? dictSet(&page->dict, key, value) : (dictRemove(&page->dict, key), true);
  if (set && storePageDict(page)) return true;
  if (current != nullptr) {
    (void)dictSet(&page->dict, key, old.get());
  } else {
    dictRemove(&page->dict, key);
  }
  return false;
}

bool storePageAnnots(PdfPage* page, const PdfObject* array, ObjectRef indirect) {
  PdfDocument* doc = page->doc;
  if (indirect.objNum > 0) return storeObjectCopy(doc, indirect.objNum, indirect.gen, array);
  // A page without its own object cannot name a new array.
  if (page->objNum <= 0) return false;
  const ObjectRef ref = takeNewObject(doc);
  if (ref.objNum == 0 || !storeObjectCopy(doc, ref.objNum, ref.gen, array)) return false;
  PdfObject named;
  setRefValue(&named, ref.objNum, ref.gen);
  return setPageEntry(page, "Annots", &named);
}

bool createAnnotObject(PdfPage* page, ObjectRef ref, int32_t index) {
  if (!pageIsOpen(page)) return true;
  if (index < 0 || index > page->annotCount || !page->annots.reserveMore(1)) return false;
  PdfObject item;
  setRefValue(&item, ref.objNum, ref.gen);
  PdfAnnotBase* annot = servicesOf(page->doc).annots()->createAnnot(page->doc, page->form, &item);
  if (!page->annots.insert(index, annot)) {
    delete annot;
    return false;
  }
  return true;
}

ObjectRef addAnnotToPage(PdfPage* page, const PdfDict* dict, bool requireOpen) {
  if (page == nullptr || page->doc == nullptr || dict == nullptr) return {0, 0};
  const bool open = pageIsOpen(page);
  if (requireOpen && !open) return {0, 0};
  // The slot first, so that nothing is stored for an annotation the list
  // could not take.
  if (open && !page->annots.reserveMore(1)) return {0, 0};
  PdfValue annots;
  ObjectRef indirect;
  if (!loadPageAnnots(page, annots.get(), &indirect) || !listInStep(page, annots.get())) return {0, 0};
  const ObjectRef ref = takeNewObject(page->doc);
  if (ref.objNum == 0 || !storeDictCopy(page->doc, ref.objNum, ref.gen, dict)) return {0, 0};
  if (!arrayAppendRef(annots->array, ref.objNum, ref.gen) || !storePageAnnots(page, annots.get(), indirect))
    return {0, 0};
  (void)createAnnotObject(page, ref, page->annotCount);  // room was made
  return ref;
}

ObjectRef newAnnotRef(PdfPage* page) {
  if (page == nullptr || page->doc == nullptr) return {0, 0};
  PdfValue annots;
  ObjectRef indirect;
  if (!loadPageAnnots(page, annots.get(), &indirect)) return {0, 0};
  const ObjectRef ref = takeNewObject(page->doc);
  if (ref.objNum == 0 || !arrayAppendRef(annots->array, ref.objNum, ref.gen) ||
      !storePageAnnots(page, annots.get(), indirect))
    return {0, 0};
  return ref;
}

bool insertAnnot(PdfPage* page, ObjectRef ref, int32_t index) {
  if (page == nullptr || page->doc == nullptr || !isAnnotObject(page->doc, ref)) return false;
  PdfValue annots;
  ObjectRef indirect;
  if (!loadPageAnnots(page, annots.get(), &indirect) || !listInStep(page, annots.get())) return false;
  if (index < 0 || index > annots->array->count) return false;
  if (pageIsOpen(page) && !page->annots.reserveMore(1)) return false;
  PdfObject item;
  setRefValue(&item, ref.objNum, ref.gen);
  if (!arrayInsertAt(annots->array, index, &item) || !storePageAnnots(page, annots.get(), indirect)) return false;
  (void)createAnnotObject(page, ref, index);  // room was made
  return true;
}

bool addSignatureWidget(PdfPage* page, ObjectRef field, ObjectRef appearance, const FixedRect& rect) {
  if (page == nullptr || page->doc == nullptr || field.objNum <= 0) return false;
  page->loadContent(nullptr);
  PdfValue value;
  page->doc->getIndirectObject(value.get(), field.objNum, field.gen);
  bool ok = value->kind == KIND_DICT &&
            initAnnotDict(page, value->dict, "Widget", rect, appearance, ANNOT_F_PRINT_LOCKED) &&
            storeObjectCopy(page->doc, field.objNum, field.gen, value.get()) &&
            insertAnnot(page, field, page->annotCount);
  page->unloadContent();
  return ok;
}

bool giveAnnotObject(PdfPage* page, PdfAnnot* annot) {
  if (annot == nullptr) return false;
  if (annot->refNum > 0) return true;
  if (!pageIsOpen(page) || page->doc == nullptr || annot->doc != page->doc) return false;
  const int32_t index = page->annots.lastIndexOf(annot);
  if (index < 0) return false;
  PdfValue annots;
  ObjectRef indirect;
  if (!loadPageAnnots(page, annots.get(), &indirect) || !listInStep(page, annots.get())) return false;
  const PdfObject* item = &annots->array->items[index];
  if (item->kind != KIND_DICT) return false;
  PdfDocument* doc = page->doc;
  PdfValue dict;
  if (!dict.copyFrom(item)) return false;
  // The drawing the annotation shows becomes a form the object names, as
  // the appearance its indirect twin was given when it was loaded.
  ObjectRef appearance{0, 0};
  if (annot->appearanceInMemory() && !annot->hasNormalAppearanceEntry(dict->dict)) {
    appearance = annot->appearanceObject();
    PdfDict ap;
    if (appearance.objNum == 0 || !dictSetRef(&ap, "N", appearance.objNum, appearance.gen) ||
        !dictSetDict(dict->dict, "AP", &ap))
      return false;
  }
  const ObjectRef ref = takeNewObject(doc);
  if (ref.objNum == 0 || !storeObjectCopy(doc, ref.objNum, ref.gen, dict.get())) return false;
  // The entry becomes the reference where it stands; a direct Annots stays
  // direct in the page dictionary.
  setRefValue(&annots->array->items[index], ref.objNum, ref.gen);
  const bool stored = indirect.objNum > 0 ? storeObjectCopy(doc, indirect.objNum, indirect.gen, annots.get())
                                          : setPageEntry(page, "Annots", annots.get());
  if (!stored) return false;
  annot->adoptObject(ref, appearance);
  return true;
}

bool removeAnnotAt(PdfPage* page, int32_t index, bool destroy) {
  if (!pageIsOpen(page) || index < 0 || index >= page->annotCount) return false;
  // An annotation the page names more than once stays with its other
  // entries: only the item goes, and it cannot be handed to a caller.
  const bool shared = page->annots.listedElsewhere(index);
  if (shared && !destroy) return false;
  PdfValue annots;
  ObjectRef indirect;
  if (!loadPageAnnots(page, annots.get(), &indirect) || !listInStep(page, annots.get())) return false;
  arrayRemoveAt(annots->array, index);
  if (annots->array->count == 0) {
    // The key goes; an indirect array left empty stays in the file, no
    // longer named.
    if (indirect.objNum > 0) (void)storeObjectCopy(page->doc, indirect.objNum, indirect.gen, annots.get());
    if (!setPageEntry(page, "Annots", nullptr)) return false;
  } else if (indirect.objNum > 0) {
    if (!storeObjectCopy(page->doc, indirect.objNum, indirect.gen, annots.get())) return false;
  } else if (!setPageEntry(page, "Annots", annots.get())) {
    return false;
  }
  PdfAnnotBase* removed = page->annots.take(index);
  if (shared) return true;
  unlinkPopups(page, removed, destroy);
  if (destroy) delete removed;
  return true;
}

bool removeAnnot(PdfPage* page, PdfAnnotBase* annot, bool destroy) {
  if (!pageIsOpen(page)) return false;
  return removeAnnotAt(page, page->annots.lastIndexOf(annot), destroy);
}

}  // namespace vex
