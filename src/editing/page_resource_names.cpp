#include "editing/page_resource_names.h"

#include <cstdio>
#include <cstring>

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"
#include "document/services/color_services.h"
#include "document/services/font_services.h"

namespace vex {

namespace {

enum class Category { GState, Font, Image, Form };

struct Series {
  const char* key;     // sub-dictionary of Resources
  const char* format;  // name printed from a number
  int32_t last;        // last number tried
};

Series seriesOf(Category c) {
  switch (c) {
    case Category::GState:
      return {"ExtGState", "vxg%04d", 9999};
    case Category::Font:
      return {"Font", "vxf%03d", 999};
    case Category::Image:
      return {"XObject", "vxi%03d", 4095};
    case Category::Form:
      return {"XObject", "vxf%03d", 999};
  }
  return {"", "", -1};
}

ResourceTable* tableOf(PdfResources* r, Category c) {
  switch (c) {
    case Category::GState:
      return &r->gstates;
    case Category::Font:
      return &r->fonts;
    default:
      return &r->xobjects;
  }
}

ResourceEntry* findByRef(PdfResources* r, Category c, int32_t objNum) {
  switch (c) {
    case Category::GState:
      return r->findGStateByRef(objNum);
    case Category::Font:
      return r->findFontByRef(objNum);
    default:
      return r->findXObjectByRef(objNum);
  }
}

bool put(PdfResources* r, Category c, const char* name, ObjectRef ref) {
  switch (c) {
    case Category::GState:
      return r->putGState(name, ref.objNum, ref.gen);
    case Category::Font:
      return r->putFont(name, ref.objNum, ref.gen);
    case Category::Image:
      return r->putImage(name, ref.objNum, ref.gen);
    case Category::Form:
      return r->putForm(name, ref.objNum, ref.gen);
  }
  return false;
}

// The table entry of an object written into the page's own Resources (the
// put of the resource set could not write it).
void enterTableEntry(PdfResources* r, PdfDocument* doc, Category c, const char* name, ObjectRef ref) {
  PdfValue value;
  setRefValue(value.get(), ref.objNum, ref.gen);
  switch (c) {
    case Category::GState:
      r->addGStateEntry(name, servicesOf(doc).color()->newExtGState(doc, value.get()));
      break;
    case Category::Font: {
      FontCacheEntry* cached = findCachedFont(doc, ref.objNum);
      if (cached != nullptr && cached->font != nullptr) {
        cached->useCount++;
        r->addFontEntry(name, cached->font);
      } else {
        r->addFontEntry(name, servicesOf(doc).fonts()->loadFont(doc, value.get()));
      }
      break;
    }
    case Category::Image:
    case Category::Form:
      r->enterXObject(name, ref.objNum, ref.gen, c == Category::Form);
      break;
  }
}

ResourceEntry* addResource(PdfPage* page, Category c, ObjectRef ref) {
  if (page == nullptr || page->doc == nullptr) return nullptr;
  if (ref.objNum == 0) return nullptr;
  // A set that never bound a dictionary (Resources a missing object or no
  // dictionary at all) has no document to enter objects with: such a page
  // gets fresh resources, like a page without any.
  if ((page->resources == nullptr || page->resources->doc == nullptr) && !ensureResources(page)) return nullptr;
  PdfResources* r = page->resources;
  const Series s = seriesOf(c);
  ResourceEntry* known = findByRef(r, c, ref.objNum);
  if (known != nullptr) {
    // Pages inheriting one dictionary share its table, while a name added
    // for one of them may live in that page's own copy only: this page gets
    // the name into its own Resources too, or content naming it is refused.
    if (pageResourcesName(page, s.key, known->name, ref.objNum)) return known;
    if (!addResourceEntry(page, s.key, known->name, ref)) return nullptr;
    return findByRef(r, c, ref.objNum);
  }
  const ResourceTable* table = tableOf(r, c);
  char name[32];
  for (int32_t i = 0; i <= s.last; ++i) {
    std::snprintf(name, sizeof name, s.format, i);
    if (findResourceByName(table, name) != nullptr) continue;
    if (!put(r, c, name, ref)) {
      if (!addResourceEntry(page, s.key, name, ref)) return nullptr;
      enterTableEntry(r, page->doc, c, name, ref);
    }
    return findByRef(r, c, ref.objNum);
  }
  return nullptr;
}

// ProcSet of a Resources dictionary: ImageC added to an array that lacks it,
// [/PDF /Text /ImageC] in place of anything else.
bool ensureImageProcSet(PdfDocument* doc, PdfDict* resources) {
  PdfValue procSet;
  resolveInto(doc, procSet.get(), dictFind(resources, "ProcSet"));
  if (procSet->kind == KIND_ARRAY) {
    const PdfArray* a = procSet->array;
    for (int32_t i = a->count - 1; i >= 0; --i)
      if (a->items[i].kind == KIND_NAME && std::strcmp(a->items[i].name, "ImageC") == 0) return true;
    return arrayAppendName(procSet->array, "ImageC") && dictSet(resources, "ProcSet", procSet.get());
  }
  PdfValue fresh;
  PdfArray* a = setArrayValue(fresh.get());
  return a != nullptr && arrayAppendName(a, "PDF") && arrayAppendName(a, "Text") && arrayAppendName(a, "ImageC") &&
         dictSet(resources, "ProcSet", fresh.get());
}

}  // namespace

ResourceEntry* addResGState(PdfPage* page, ObjectRef ref) { return addResource(page, Category::GState, ref); }
ResourceEntry* addResFont(PdfPage* page, ObjectRef ref) { return addResource(page, Category::Font, ref); }
ResourceEntry* addResImage(PdfPage* page, ObjectRef ref) { return addResource(page, Category::Image, ref); }
ResourceEntry* addResForm(PdfPage* page, ObjectRef ref) { return addResource(page, Category::Form, ref); }

bool ensureResources(PdfPage* page) {
  if (page == nullptr || page->doc == nullptr) return false;
  PdfDocument* doc = page->doc;
  PdfValue empty;
  if (setDictValue(empty.get()) == nullptr) return false;
  const ObjectRef ref = addNewObject(doc, empty.get());
  if (ref.objNum == 0) return false;
  if (!dictSetRef(&page->dict, "Resources", ref.objNum, ref.gen)) return false;
  if (page->objNum != 0 && !storeDictCopy(doc, page->objNum, page->gen, &page->dict)) return false;
  PdfValue value;
  setRefValue(value.get(), ref.objNum, ref.gen);
  if (page->ownsResources && page->resources != nullptr && page->resources->doc == nullptr) {
    // The page's own set that bound nothing takes the new dictionary in
    // place: its tables are empty like the dictionary, and whoever holds the
    // set keeps a live one.
    page->resources->bind(doc, value.get());
    return true;
  }
  PdfResources* own = new PdfResources();
  own->bind(doc, value.get());
  own->loadResources(doc);
  page->resources = own;
  page->ownsResources = 1;
  return true;
}

bool pageResourcesName(PdfPage* page, const char* category, const char* name, int32_t objNum) {
  if (page == nullptr || page->doc == nullptr || category == nullptr || name == nullptr) return false;
  PdfDocument* doc = page->doc;
  PdfValue sub;
  if (const PdfObject* own = dictFind(&page->dict, "Resources")) {
    PdfValue res;
    resolveInto(doc, res.get(), own);
    if (res->kind != KIND_DICT) return false;
    resolveInto(doc, sub.get(), dictFind(res->dict, category));
  } else if (page->resources != nullptr) {
    const PdfResources* r = page->resources;
    const PdfValue& bound = std::strcmp(category, "Font") == 0        ? r->fontValue
                            : std::strcmp(category, "ExtGState") == 0 ? r->gstateValue
                                                                      : r->xobjectValue;
    resolveInto(doc, sub.get(), bound.get());
  }
  if (sub->kind != KIND_DICT) return false;
  const PdfObject* v = dictFind(sub->dict, name);
  return v != nullptr && v->kind == KIND_REF && v->objNum == objNum;
}

bool addResourceEntry(PdfPage* page, const char* category, const char* name, ObjectRef ref) {
  if (page == nullptr || page->doc == nullptr || category == nullptr || name == nullptr) return false;
  PdfDocument* doc = page->doc;
  PdfValue resources;
  resolveInto(doc, resources.get(), dictFind(&page->dict, "Resources"));
  if (resources->kind != KIND_DICT && dictFind(&page->dict, "Resources") == nullptr && page->resources != nullptr) {
    // Inherited resources: a page dictionary holding only the new entry
    // would hide every resource the page's content already uses.
    PdfDict holder;
    if (page->resources->writeInto(&holder)) resolveInto(doc, resources.get(), dictFind(&holder, "Resources"));
  }
  if (resources->kind != KIND_DICT && setDictValue(resources.get()) == nullptr) return false;
  PdfValue sub;
  resolveInto(doc, sub.get(), dictFind(resources->dict, category));
  if (sub->kind != KIND_DICT && setDictValue(sub.get()) == nullptr) return false;
  if (!dictSetRef(sub->dict, name, ref.objNum, ref.gen) || !dictSet(resources->dict, category, sub.get())) return false;
  if (!ensureImageProcSet(doc, resources->dict)) return false;
  if (!dictSet(&page->dict, "Resources", resources.get())) return false;
  return page->objNum == 0 || storeDictCopy(doc, page->objNum, page->gen, &page->dict);
}

}  // namespace vex
