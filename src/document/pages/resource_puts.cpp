// Adding named entries to a resource set: the table appends, the puts that
// write name -> reference into a sub-dictionary and store the change, the
// ProcSet names, and the Resources dictionary of a new appearance stream.
#include <cstring>

#include "base/pdf_value.h"
#include "base/mem.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_resources.h"
#include "document/services/color_services.h"
#include "document/services/font_services.h"

namespace vex {

namespace {

// Appends (name copy, 0, object) and sorts; false when the name cannot be
// copied or the block cannot grow (the table is then emptied, its objects
// given back by release).
bool appendEntry(ResourceTable* t, const char* name, void* object, void (*drop)(void*, PdfDocument*),
                 PdfDocument* doc) {
  const size_t n = std::strlen(name);
  char* copy = static_cast<char*>(memAlloc(n + 1));
  if (copy == nullptr) return false;
  std::memcpy(copy, name, n + 1);
  // Growth goes by growStep slots, plus one entry beyond the capacity that sortResourceTable swaps
  // through. An empty table with growStep 256 asks for 257 entries and records a capacity of 256,
  // so count may reach 256 without touching the spare.
  if (t->entries == nullptr || t->count >= t->capacity) {
    const int64_t cap = static_cast<int64_t>(t->capacity) + t->growStep;
    void* grown = cap < INT32_MAX / 2 ? memRealloc(t->entries, static_cast<size_t>(cap + 1) * sizeof(ResourceEntry))
                                      : nullptr;
    // The old block is still owned by the table when growing fails, so its objects and names are
    // given back here. The new object is not among them; it stays with the caller, which drops it
    // on false.
    if (grown == nullptr) {
      memFree(copy);
      for (int32_t i = 0; i < t->count; ++i) {
        drop(t->entries[i].object, doc);
        memFree(t->entries[i].name);
      }
      memFree(t->entries);
      t->entries = nullptr;
      t->count = 0;
      t->capacity = 0;
      return false;
    }
    t->entries = static_cast<ResourceEntry*>(grown);
    t->capacity = static_cast<int32_t>(cap);
  }
  // The entry is filled completely before the sort, which compares names and moves whole entries.
  // Afterwards e may refer to a different entry, as may any entry pointer kept from an earlier
  // lookup.
  ResourceEntry& e = t->entries[t->count++];
  e.name = copy;
  e.useCount = 0;
  e.state = RESOURCE_READY;
  e.object = object;
  sortResourceTable(t);
  return true;
}

void dropFont(void* o, PdfDocument* doc) { unloadFont(doc, static_cast<PdfFontBase*>(o)); }
void dropGState(void* o, PdfDocument* doc) {
  if (o != nullptr) servicesOf(doc).color()->deleteExtGState(static_cast<ExtGStateBase*>(o));
}
// The virtual destructor of XObject lets one delete serve images and forms alike, and a null
// object is harmless here.
void dropXObject(void* o, PdfDocument*) { delete static_cast<XObject*>(o); }

bool arrayHasName(const PdfArray* a, const char* name) {
  for (int32_t i = a->count - 1; i >= 0; --i)
    if (a->items[i].kind == KIND_NAME && std::strcmp(a->items[i].name, name) == 0) return true;
  return false;
}

}  // namespace

// The table takes the font over whatever happens: if the entry cannot be added, the font is given
// back here, so the caller must not unload it again. The two adders below work the same way.
void PdfResources::addFontEntry(const char* name, PdfFontBase* font) {
  if (!appendEntry(&fonts, name, font, dropFont, doc)) dropFont(font, doc);
}

void PdfResources::addGStateEntry(const char* name, ExtGStateBase* state) {
  if (!appendEntry(&gstates, name, state, dropGState, doc)) dropGState(state, doc);
}

void PdfResources::addXObjectEntry(const char* name, XObject* xobject) {
  if (!appendEntry(&xobjects, name, xobject, dropXObject, doc)) dropXObject(xobject, doc);
}

// The change is stored in one of two ways. A sub-dictionary with its own object number is edited
// in place and a copy of it is stored under that number. A direct one is edited, set into a
// freshly loaded Resources dictionary, and that whole dictionary is stored.
bool PdfResources::putEntry(const char* key, PdfObject* subValue, int32_t subObjNum, int32_t subGen,
                            const char* name, int32_t objNum, int32_t gen) {
  if (doc == nullptr || name == nullptr) return false;
  if (subObjNum != 0) {
    if (subValue->kind != KIND_DICT) return false;
    if (!dictSetRef(subValue->dict, name, objNum, gen)) return false;
    return storeObjectCopy(doc, subObjNum, subGen, subValue);
  }
  // A direct sub-dictionary can be saved only through its parent, so a set without an object
  // number of its own has nowhere to store the change.
  if (ownObjNum == 0) return false;
  PdfValue res;
  doc->getIndirectObject(res.get(), ownObjNum, ownGen);
  if (res->kind != KIND_DICT) {
    return false;
  }
  // A key that was missing, or held something other than a dictionary, starts as an empty
  // dictionary that the first name then goes into.
  if (subValue->kind != KIND_DICT) setDictValue(subValue);
  bool ok = subValue->kind == KIND_DICT && dictSetRef(subValue->dict, name, objNum, gen) &&
            dictSet(res->dict, key, subValue);
  // The loaded Resources value is local and can be moved into the store, whereas subValue belongs
  // to the set and has to outlive the call.
  if (ok) ok = storeObjectMove(doc, ownObjNum, ownGen, res.get());
  return ok;
}

bool PdfResources::putGState(const char* name, int32_t objNum, int32_t gen) {
  if (!putEntry("ExtGState", gstateValue.get(), gstateObjNum, gstateGen, name, objNum, gen)) return false;
  // Tables are extended only while the set is in use. With a use count of 0 the name is just in
  // the dictionary value, from which the first loadResources fills the tables.
  if (useCount > 0 && doc != nullptr) {
    PdfValue ref;
    setRefValue(ref.get(), objNum, gen);
    addGStateEntry(name, servicesOf(doc).color()->newExtGState(doc, ref.get()));
  }
  return true;
}

// Enters the XObject of a reference in the loaded table: an image or a form.
void PdfResources::enterXObject(const char* name, int32_t objNum, int32_t gen, bool form) {
  // A set never bound to a dictionary (Resources a missing object, a name,
  // a broken string) has no document to load the object from.
  if (doc == nullptr) return;
  PdfValue v;
  doc->getIndirectObject(v.get(), objNum, gen);
  if (form) {
    FormXObject* f = new FormXObject();
    f->bind(doc, v.get());
    addXObjectEntry(name, f);
  } else {
    addXObjectEntry(name, servicesOf(doc).color()->newImage(doc, v.get()));
  }
}

bool PdfResources::putImage(const char* name, int32_t objNum, int32_t gen) {
  if (!putEntry("XObject", xobjectValue.get(), xobjectObjNum, xobjectGen, name, objNum, gen)) return false;
  if (useCount > 0) enterXObject(name, objNum, gen, false);
  // The result is ignored: the image is already stored, so a ProcSet that cannot be extended does
  // not make the put fail.
  addProcSet("ImageC");
  return true;
}

bool PdfResources::putForm(const char* name, int32_t objNum, int32_t gen) {
  if (!putEntry("XObject", xobjectValue.get(), xobjectObjNum, xobjectGen, name, objNum, gen)) return false;
  if (useCount > 0) enterXObject(name, objNum, gen, true);
  addProcSet("ImageC");
  return true;
}

bool PdfResources::putFont(const char* name, int32_t objNum, int32_t gen) {
  if (!putEntry("Font", fontValue.get(), fontObjNum, fontGen, name, objNum, gen)) return false;
  if (useCount > 0 && doc != nullptr) {
    // A font already in the document's cache is shared, with its count raised for the new table
    // entry; otherwise loadFont makes one from the reference.
    FontCacheEntry* c = findCachedFont(doc, objNum);
    if (c != nullptr) c->useCount++;
    if (c != nullptr && c->font != nullptr) {
      addFontEntry(name, c->font);
    } else {
      PdfValue ref;
      setRefValue(ref.get(), objNum, gen);
      addFontEntry(name, servicesOf(doc).fonts()->loadFont(doc, ref.get()));
    }
  }
  addProcSet("Text");
  return true;
}

void PdfResources::findOrAddFont(PdfDocument* document, const char* name, PdfFontBase* font) {
  if (name == nullptr) return;
  // The document is set before anything else because unloadFont and putEntry below depend on it,
  // and the set may not have been bound yet.
  if (document != nullptr) doc = document;
  ResourceEntry* e = findResourceByName(&fonts, name);
  if (e != nullptr) {
    // The same font under the same name ends the call early, with no dictionary write and no
    // further count on the cache entry.
    if (e->font == font) return;
    unloadFont(doc, e->font);
    // Replacing the object in place keeps the table sorted, since the name does not change.
    e->font = font;
  } else {
    addFontEntry(name, font);
  }
  int32_t num = 0, gen = 0;
  if (font != nullptr) font->getObjectRef(&num, &gen);
  if (!putEntry("Font", fontValue.get(), fontObjNum, fontGen, name, num, gen)) return;
  // The cache count is raised only after the dictionary change was stored, and only for a font
  // that has an object number to search by.
  if (useCount > 0 && num != 0) {
    FontCacheEntry* c = findCachedFont(doc, num);
    if (c != nullptr) c->useCount++;
  }
}

// Follows the same two storage paths as putEntry, but a name already listed counts as success and
// stores nothing.
bool PdfResources::addProcSet(const char* name) {
  if (doc == nullptr) return false;
  if (procSetObjNum != 0) {
    if (procSetValue->kind != KIND_ARRAY) return false;
    if (arrayHasName(procSetValue->array, name)) return true;
    if (!arrayAppendName(procSetValue->array, name)) return false;
    return storeObjectCopy(doc, procSetObjNum, procSetGen, procSetValue.get());
  }
  if (ownObjNum == 0) return false;
  PdfValue res;
  doc->getIndirectObject(res.get(), ownObjNum, ownGen);
  if (res->kind != KIND_DICT) {
    return false;
  }
  // The direct case works on a copy, or on a new array when there is none yet. Adding Text to
  // [/PDF] gives [/PDF /Text]; adding it to a null value gives [/Text].
  PdfValue list;
  if (procSetValue->kind == KIND_ARRAY)
    copyValue(list.get(), procSetValue.get());
  else
    setArrayValue(list.get());
  bool ok = true;
  if (list->kind != KIND_ARRAY) {
    ok = false;
  } else if (!arrayHasName(list->array, name)) {
    // The steps stop at the first failure, so Resources is stored only once the extended list is
    // in both the set's own value and the loaded dictionary.
    ok = arrayAppendName(list->array, name) && copyValue(procSetValue.get(), list.get()) && dictSet(res->dict, "ProcSet", list.get()) &&
         storeObjectMove(doc, ownObjNum, ownGen, res.get());
  }
  return ok;
}

bool PdfResources::writeInto(PdfDict* dict) const {
  if (ownObjNum != 0) return dictSetRef(dict, "Resources", ownObjNum, ownGen);
  PdfValue res;
  PdfDict* d = setDictValue(res.get());
  if (d == nullptr) return false;
  const struct {
    const char* key;
    const PdfObject* value;
  } keys[] = {{"Font", fontValue.get()},       {"ExtGState", gstateValue.get()}, {"ColorSpace", colorSpaceValue.get()},
              {"Pattern", patternValue.get()}, {"Shading", shadingValue.get()},  {"XObject", xobjectValue.get()},
              {"ProcSet", procSetValue.get()}};
  bool ok = true;
  // dictSet stands before ok so that a failed key does not keep the later ones from being tried;
  // the failure still shows in the result.
  for (const auto& k : keys)
    if (k.value->kind != KIND_NULL) ok = dictSet(d, k.key, k.value) && ok;
  ok = dictSet(dict, "Resources", res.get()) && ok;
  return ok;
}

void newFontResources(PdfDocument* doc, const char* name, int32_t fontObjNum, int32_t fontGen, int32_t* outObjNum,
                      int32_t* outGen) {
  *outObjNum = 0;
  *outGen = 0;
  PdfValue res;
  PdfDict* d = setDictValue(res.get());
  PdfValue font;
  PdfDict* f = setDictValue(font.get());
  PdfValue procs;
  PdfArray* a = setArrayValue(procs.get());
  // The null checks come first because the calls after them use f, d and a directly.
  bool ok = d != nullptr && f != nullptr && a != nullptr && dictSetRef(f, name, fontObjNum, fontGen) &&
            dictSet(d, "Font", font.get()) && arrayAppendName(a, "Text") && arrayAppendName(a, "PDF") &&
            dictSet(d, "ProcSet", procs.get());
  font.reset();
  procs.reset();
  // A number is taken only once the dictionary is complete, so a failed build uses none up. The
  // caller sees it only if storing succeeds; otherwise both outputs stay 0.
  const int32_t num = ok ? doc->takeNewObjectNumber() : 0;
  if (num > 0 && storeObjectMove(doc, num, 0, res.get())) *outObjNum = num;
}

}  // namespace vex
