// Binding, loading and releasing a resource set, and the conformance walk.
#include "document/pages/pdf_resources.h"

#include <cstring>

#include "base/pdf_value.h"
#include "base/mem.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "document/pages/optional_content.h"
#include "document/services/color_services.h"
#include "document/services/font_services.h"

namespace vex {

namespace {

// The copy belongs to the table entry and is freed by releaseTable. Its address also serves
// resolveEntry as the identity of the entry, so two entries must not share one copy. Null when
// memory runs out.
char* copyName(const char* text) {
  const size_t n = std::strlen(text);
  char* p = static_cast<char*>(memAlloc(n + 1));
  if (p != nullptr) std::memcpy(p, text, n + 1);
  return p;
}

// Room for one more entry (plus the spare); false when the block cannot grow,
// in which case the table has been emptied.
bool reserveEntry(ResourceTable* t) {
  // A table starts without a block, so the null test sends the first entry through the allocation
  // whatever the counts say.
  if (t->entries != nullptr && t->count < t->capacity) return true;
  // The sum is made in 64 bits, so a capacity near the 32-bit limit is refused instead of
  // wrapping. With a capacity of 32 and a growStep of 16, cap is 48 and the block gets 49 places:
  // the last is the spare, which capacity leaves out.
  const int64_t cap = static_cast<int64_t>(t->capacity) + t->growStep;
  if (cap >= INT32_MAX / 2) return false;
  void* grown = memRealloc(t->entries, static_cast<size_t>(cap + 1) * sizeof(ResourceEntry));
  // Neither entries, count nor capacity has been touched at this point. It is fillTables that
  // empties the table when it sees false.
  if (grown == nullptr) return false;
  t->entries = static_cast<ResourceEntry*>(grown);
  t->capacity = static_cast<int32_t>(cap);
  return true;
}

}  // namespace

// Binary search, so doc->fonts must be kept in ascending order of objNum. The result points into
// the list itself and is null for object number 0, which a direct font value has. The generation
// plays no part.
FontCacheEntry* findCachedFont(PdfDocument* doc, int32_t objNum) {
  if (doc == nullptr || objNum == 0) return nullptr;
  // For an empty list hi starts at -1 and the loop does not run.
  int32_t lo = 0, hi = doc->fonts.size() - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (doc->fonts[mid].objNum == objNum) return &doc->fonts[mid];
    if (doc->fonts[mid].objNum < objNum)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return nullptr;
}

namespace {

// A font for a Font entry value: a cached font with its count raised, else
// whatever the font factory makes.
PdfFontBase* fontForValue(PdfDocument* doc, const PdfObject* value) {
  // A direct font dictionary has no number to look up and goes straight to the factory. A cache
  // entry whose font is null goes there too.
  if (value->kind == KIND_REF && value->objNum != 0) {
    FontCacheEntry* c = findCachedFont(doc, value->objNum);
    if (c != nullptr && c->font != nullptr) {
      // The count is raised for each table entry that takes the font, because releaseObject gives
      // the font back through unloadFont once for each entry.
      c->useCount++;
      return c->font;
    }
  }
  return servicesOf(doc).fonts()->loadFont(doc, value);
}

// An XObject for a value: only streams get an entry (returned true); the
// Subtype decides between an image, a form and no object.
bool xobjectForValue(PdfDocument* doc, const PdfObject* value, XObject** out) {
  *out = nullptr;
  PdfValue v;
  resolveInto(doc, v.get(), value);
  // False makes resolveEntry mark the name absent, so a later lookup fails without reading the
  // value again.
  if (v->kind != KIND_STREAM) {
    return false;
  }
  PdfValue subtype;
  resolveInto(doc, subtype.get(), dictFind(&v->stream->dict, "Subtype"));
  if (subtype->kind == KIND_NAME) {
    if (std::strcmp(subtype->name, "Image") == 0) {
      *out = servicesOf(doc).color()->newImage(doc, v.get());
    } else if (std::strcmp(subtype->name, "Form") == 0) {
      FormXObject* form = new FormXObject();
      form->bind(doc, v.get());
      *out = form;
    }
  }
  // A stream with another Subtype, or none, also ends here with a null object: its entry exists
  // and is ready but holds nothing, so users of the table must test the object.
  return true;
}

// kindOf returns these values as a plain int32_t and its callers cast them back. A new table needs
// a value here and a case in kindOf, sourceOf, makeObject, releaseObject and freeTables.
enum TableKind { T_FONT, T_GSTATE, T_COLORSPACE, T_PATTERN, T_SHADING, T_XOBJECT, T_PROPERTY };

// Gives an entry's object back by the ownership rule of its table.
void releaseObject(TableKind kind, void* object, PdfDocument* doc) {
  if (object == nullptr) return;
  switch (kind) {
    // Fonts may be shared through the document's font cache, so they are handed back there and not
    // deleted here.
    case T_FONT: unloadFont(doc, static_cast<PdfFontBase*>(object)); break;
    case T_GSTATE: servicesOf(doc).color()->deleteExtGState(static_cast<ExtGStateBase*>(object)); break;
    case T_COLORSPACE: delete static_cast<ColorSpaceBase*>(object); break;
    case T_PATTERN: delete static_cast<PdfPatternBase*>(object); break;
    case T_SHADING: delete static_cast<PdfShadingBase*>(object); break;
    case T_XOBJECT: delete static_cast<XObject*>(object); break;
    case T_PROPERTY: {
      PropertyEntry* p = static_cast<PropertyEntry*>(object);
      // The name comes from memAlloc in loadPropertyEntry and the entry from new in makeObject,
      // hence the two ways of freeing.
      memFree(p->name);
      delete p;
      break;
    }
  }
}

// Frees objects, names and block, and leaves the table as if never filled, so that a later
// fillTables can start again from capacity 0. Entries still pending have a null object, which
// releaseObject skips.
void releaseTable(ResourceTable* t, TableKind kind, PdfDocument* doc) {
  for (int32_t i = 0; i < t->count; ++i) {
    releaseObject(kind, t->entries[i].object, doc);
    memFree(t->entries[i].name);
  }
  memFree(t->entries);
  t->entries = nullptr;
  t->count = 0;
  t->capacity = 0;
}

}  // namespace

// Returns the caller's code when the space belongs to a family whose bit is missing from
// permitted, else 0. A gray space with only COLOR_FAMILY_RGB set gives code; with
// COLOR_FAMILY_GRAY set as well it gives 0. A null space, or one of none of the three families,
// also gives 0.
int32_t colorFamilyCode(const ColorSpaceBase* space, uint32_t permitted, int32_t code) {
  if (space == nullptr) return 0;
  if (space->isGrayFamily() && !(permitted & COLOR_FAMILY_GRAY)) return code;
  if (space->isRgbFamily() && !(permitted & COLOR_FAMILY_RGB)) return code;
  if (space->isCmykFamily() && !(permitted & COLOR_FAMILY_CMYK)) return code;
  return 0;
}

PdfResources::PdfResources() {
  ResourceTable* tables[] = {&fonts, &gstates, &xobjects, &colorSpaces, &shadings, &patterns, &properties};
  for (ResourceTable* t : tables) t->owner = this;
}

PdfResources::~PdfResources() {
  // With useCount at 3, release would only lower it to 2 and keep the tables. Lowered to 1 first,
  // it reaches 0 and everything is freed.
  if (useCount > 1) useCount = 1;
  release();
  ResourceTable* tables[] = {&fonts, &gstates, &xobjects, &colorSpaces, &shadings, &patterns, &properties};
  for (ResourceTable* t : tables) {
    memFree(t->entries);
    t->entries = nullptr;
  }
}

// Takes a dictionary or a reference to one; for any other value the set stays as it was. The set's
// own object number is noted only for a reference, so a direct dictionary leaves it unchanged.
void PdfResources::bind(PdfDocument* document, const PdfObject* value) {
  if (value == nullptr || value->kind == KIND_NULL) return;
  PdfValue v;
  resolveInto(document, v.get(), value);
  if (v->kind == KIND_DICT) {
    if (value->kind == KIND_REF) {
      ownObjNum = value->objNum;
      ownGen = value->gen;
    }
    bindDictionary(document, v->dict);
  }
}

void PdfResources::clear() {
  release();
  PdfValue* values[] = {&fontValue, &gstateValue, &colorSpaceValue, &patternValue,
                        &shadingValue, &xobjectValue, &propertiesValue};
  for (PdfValue* v : values) v->reset();
}

// Resolves the value of each category and keeps it as the source from which fillTables takes names
// and resolveEntry makes objects. No table is filled here; that waits for loadResources.
void PdfResources::bindDictionary(PdfDocument* document, const PdfDict* dict) {
  struct Key {
    const char* name;
    PdfObject* value;
    int32_t* objNum;
    int32_t* gen;
  } keys[] = {
      {"Font", fontValue.get(), &fontObjNum, &fontGen},
      {"ExtGState", gstateValue.get(), &gstateObjNum, &gstateGen},
      {"ColorSpace", colorSpaceValue.get(), nullptr, nullptr},
      {"Pattern", patternValue.get(), nullptr, nullptr},
      {"Shading", shadingValue.get(), nullptr, nullptr},
      {"XObject", xobjectValue.get(), &xobjectObjNum, &xobjectGen},
      {"ProcSet", procSetValue.get(), &procSetObjNum, &procSetGen},
      {"Properties", propertiesValue.get(), nullptr, nullptr},
  };
  for (const Key& k : keys) {
    const PdfObject* v = dictFind(dict, k.name);
    // A category the dictionary lacks keeps whatever value was bound before.
    if (v == nullptr) continue;
    resolveInto(document, k.value, v);
    // v is still the value as written, while k.value holds what it resolved to. For /Font 12 0 R
    // the test holds and fontObjNum becomes 12; for a direct dictionary the number stays as it
    // was. Categories with null pointers here have no number to keep.
    if (v->kind == KIND_REF && k.objNum != nullptr) {
      *k.objNum = v->objNum;
      *k.gen = v->gen;
    }
  }
  doc = document;
}

namespace {

// The object of one dictionary value for a table; false when the value is no
// object of that table (an XObject that is not a stream).
bool makeObject(TableKind kind, PdfDocument* document, const PdfObject* v, void** out) {
  *out = nullptr;
  switch (kind) {
    case T_FONT: *out = fontForValue(document, v); break;
    case T_GSTATE: *out = servicesOf(document).color()->newExtGState(document, v); break;
    case T_COLORSPACE: *out = servicesOf(document).color()->createColorSpace(v, document); break;
    case T_PATTERN: *out = servicesOf(document).color()->createPattern(document, v); break;
    case T_SHADING: *out = servicesOf(document).color()->createShading(document, v); break;
    case T_XOBJECT: {
      // The object passes through an XObject pointer before it becomes void, because releaseObject
      // casts it back to XObject. Storing a FormXObject pointer directly would rely on both having
      // the same address.
      XObject* x = nullptr;
      if (!xobjectForValue(document, v, &x)) return false;
      *out = x;
      break;
    }
    case T_PROPERTY: {
      PropertyEntry* p = new PropertyEntry();
      loadPropertyEntry(p, document, v);
      *out = p;
      break;
    }
  }
  return true;
}

}  // namespace

// Only the names are read here (but for property lists): a form's resources
// often name many more objects than its content uses, and each is made on
// its first lookup.
void PdfResources::fillTables(PdfDocument* document) {
  (void)document;
  struct Source {
    PdfObject* value;
    ResourceTable* table;
  } sources[] = {{fontValue.get(), &fonts},       {gstateValue.get(), &gstates},   {colorSpaceValue.get(), &colorSpaces},
                 {patternValue.get(), &patterns}, {shadingValue.get(), &shadings}, {xobjectValue.get(), &xobjects},
                 {propertiesValue.get(), &properties}};
  for (const Source& s : sources) {
    // A category that is missing or not a dictionary leaves its table empty.
    if (s.value->kind != KIND_DICT) continue;
    const PdfDict* d = s.value->dict;
    for (int32_t i = 0; i < d->count; ++i) {
      const DictEntry* de = d->entries[i];
      // A stream is always indirect: a direct XObject value is no XObject.
      if (s.table == &xobjects && de->value.kind != KIND_REF) continue;
      char* name = copyName(de->key());
      // Only this name is left out; the loop goes on with the next one.
      if (name == nullptr) continue;
      if (!reserveEntry(s.table)) {
        // The block cannot grow: the key is lost with the rest of the table.
        memFree(name);
        releaseTable(s.table, static_cast<TableKind>(kindOf(s.table)), document);
        break;
      }
      ResourceEntry& e = s.table->entries[s.table->count++];
      e.name = name;
      e.useCount = 0;
      // Pending with a null object: resolveEntry makes the object at the first lookup, or
      // resolveTable for all entries at once.
      e.state = RESOURCE_PENDING;
      e.object = nullptr;
    }
    // Sorted once, after the last name is in. Property lists keep the order of their dictionary,
    // since they are read by place.
    if (s.table != &properties) sortResourceTable(s.table);
  }
  // Property lists are few and cheap, and callers read them by place: they
  // are made now.
  resolveTable(&properties);
}

int32_t PdfResources::kindOf(const ResourceTable* table) const {
  if (table == &fonts) return T_FONT;
  if (table == &gstates) return T_GSTATE;
  if (table == &colorSpaces) return T_COLORSPACE;
  if (table == &patterns) return T_PATTERN;
  if (table == &shadings) return T_SHADING;
  if (table == &xobjects) return T_XOBJECT;
  return T_PROPERTY;
}

const PdfObject* PdfResources::sourceOf(const ResourceTable* table) const {
  if (table == &fonts) return fontValue.get();
  if (table == &gstates) return gstateValue.get();
  if (table == &colorSpaces) return colorSpaceValue.get();
  if (table == &patterns) return patternValue.get();
  if (table == &shadings) return shadingValue.get();
  if (table == &xobjects) return xobjectValue.get();
  return propertiesValue.get();
}

// Takes an entry from pending to ready or absent, once. A null result means the name has no usable
// object; a returned entry can still hold a null object, when the dictionary no longer has the
// name, the factory made none, or the object is being made further up the call stack.
ResourceEntry* PdfResources::resolveEntry(ResourceTable* table, ResourceEntry* entry) {
  if (entry->state == RESOURCE_READY) return entry;
  if (entry->state == RESOURCE_ABSENT) return nullptr;
  const PdfObject* source = sourceOf(table);
  // The entry keeps no pointer to its value; the value is found again by name in the bound
  // dictionary, which must therefore stay in place while entries are pending.
  const PdfObject* v = source->kind == KIND_DICT ? dictFind(source->dict, entry->name) : nullptr;
  // Ready before the object is made: a lookup of the same name while it is
  // being made finds no object rather than starting a second one.
  entry->state = RESOURCE_READY;
  if (v == nullptr) return entry;
  // Name pointer, block address and index are taken before makeObject, since entry may no longer
  // be valid to read after it.
  const char* name = entry->name;
  const ResourceEntry* before = table->entries;
  const int32_t index = static_cast<int32_t>(entry - before);
  void* object = nullptr;
  const TableKind kind = static_cast<TableKind>(kindOf(table));
  const bool made = makeObject(kind, doc, v, &object);
  // Making an object never adds names to this set, but should the table have
  // moved, the entry is found again by its name copy.
  if (table->entries != before || index >= table->count || table->entries[index].name != name) {
    // The search compares addresses of name copies, not their text, so it finds this very entry
    // wherever it went.
    entry = nullptr;
    for (int32_t i = 0; i < table->count; ++i)
      if (table->entries[i].name == name) entry = &table->entries[i];
    if (entry == nullptr) {
      // With the entry gone nothing would own the new object, so it is given back here.
      releaseObject(kind, object, doc);
      return nullptr;
    }
  }
  if (!made) {
    // Nothing was made, so there is no object to free. This replaces the ready state set above.
    entry->state = RESOURCE_ABSENT;
    return nullptr;
  }
  entry->object = object;
  return entry;
}

// Count and block are read anew on each pass, in step with resolveEntry, which allows for the
// table moving. Results can be dropped because each outcome is kept in the entry's state.
void PdfResources::resolveTable(ResourceTable* table) {
  for (int32_t i = 0; i < table->count; ++i) {
    ResourceEntry* e = &table->entries[i];
    if (e->state == RESOURCE_PENDING) (void)resolveEntry(table, e);
  }
}

void PdfResources::resolveAll() {
  ResourceTable* tables[] = {&fonts, &gstates, &colorSpaces, &patterns, &shadings, &xobjects, &properties};
  for (ResourceTable* t : tables) resolveTable(t);
}

void PdfResources::loadResources(PdfDocument* document) {
  // Only the call that takes the count from 0 to 1 fills the tables; later users share them. Each
  // call needs its own release.
  if (useCount++ > 0) return;
  if (document == nullptr) document = doc;
  fillTables(document);
}

// The bound values are kept, so a later loadResources can fill the tables again from them.
void PdfResources::freeTables() {
  releaseTable(&fonts, T_FONT, doc);
  releaseTable(&gstates, T_GSTATE, doc);
  releaseTable(&xobjects, T_XOBJECT, doc);
  releaseTable(&colorSpaces, T_COLORSPACE, doc);
  releaseTable(&shadings, T_SHADING, doc);
  releaseTable(&patterns, T_PATTERN, doc);
  releaseTable(&properties, T_PROPERTY, doc);
}

void PdfResources::release() {
  // The count does not go below 0. A set that was never loaded comes through here from the
  // destructor with 0 and finds its tables empty.
  if (useCount > 0) useCount--;
  if (useCount == 0) freeTables();
}

ResourceEntry* PdfResources::findFontByRef(int32_t objNum) {
  // The number is asked of the font object, so pending fonts must be made first or they would be
  // missed.
  resolveTable(&fonts);
  for (int32_t i = 0; i < fonts.count; ++i) {
    PdfFontBase* f = fonts.entries[i].font;
    if (f == nullptr) continue;
    int32_t num = 0, gen = 0;
    f->getObjectRef(&num, &gen);
    if (num == objNum) return &fonts.entries[i];
  }
  return nullptr;
}

ResourceEntry* PdfResources::findGStateByRef(int32_t objNum) {
  resolveTable(&gstates);
  for (int32_t i = 0; i < gstates.count; ++i) {
    ExtGStateBase* g = gstates.entries[i].gstate;
    if (g != nullptr && g->objNum == objNum) return &gstates.entries[i];
  }
  return nullptr;
}

ResourceEntry* PdfResources::findXObjectByRef(int32_t objNum) {
  resolveTable(&xobjects);
  for (int32_t i = 0; i < xobjects.count; ++i) {
    XObject* x = xobjects.entries[i].xobject;
    // Compares the number of the stream the name resolved to. The entry does not keep the
    // reference written in the dictionary.
    if (x != nullptr && x->value.kind == KIND_STREAM && x->value.stream->objNum == objNum)
      return &xobjects.entries[i];
  }
  return nullptr;
}

// Finds the first form, in table order, that has a transparency group. Until a form's content
// exists, the presence of a Group key in its stream dictionary decides; afterwards its groupFlag
// does.
ResourceEntry* PdfResources::findGroupForm() {
  resolveTable(&xobjects);
  for (int32_t i = 0; i < xobjects.count; ++i) {
    XObject* x = xobjects.entries[i].xobject;
    if (x == nullptr || x->kind != XOBJECT_FORM) continue;
    FormXObject* f = static_cast<FormXObject*>(x);
    if (f->content == nullptr) {
      if (f->value.kind == KIND_STREAM && dictFind(&f->value.stream->dict, "Group") != nullptr)
        return &xobjects.entries[i];
    } else if (f->groupFlag) {
      return &xobjects.entries[i];
    }
  }
  return nullptr;
}

Status PdfResources::flushFonts() {
  Status result = Status::ok;
  for (int32_t i = 0; i < fonts.count; ++i) {
    // Fonts never looked up are null here and are skipped: flushing does not make them.
    if (fonts.entries[i].font == nullptr) continue;
    const Status s = fonts.entries[i].font->flushEmbedding();
    // A failure does not stop the loop. The remaining fonts are still flushed, and the first
    // status that is not ok is the one returned.
    if (isOk(result)) result = s;
  }
  return result;
}

void PdfResources::clearUsedFlags() {
  ResourceTable* tables[] = {&fonts, &gstates, &xobjects, &colorSpaces, &shadings, &patterns, &properties};
  for (ResourceTable* t : tables) {
    for (int32_t i = 0; i < t->count; ++i) {
      if (t == &xobjects) {
        // An XObject still pending is null here and is not made for this; only its count is set to
        // 0.
        XObject* x = t->entries[i].xobject;
        if (x != nullptr && x->kind == XOBJECT_FORM) {
          FormXObject* f = static_cast<FormXObject*>(x);
          // Forms nest through their own resource sets; a set reached again
          // is already being cleared further up.
          if (f->resources != nullptr && f->resources != this) f->resources->clearUsedFlags();
        }
      }
      t->entries[i].useCount = 0;
    }
  }
}

int32_t PdfResources::checkConformance() {
  // Pending objects are null and the loops below pass over them, so without these three calls
  // unused resources would go unchecked.
  resolveTable(&fonts);
  resolveTable(&xobjects);
  resolveTable(&colorSpaces);
  // Fonts come first, then XObjects, then colour spaces, and the first code other than 0 ends the
  // walk. A set with several findings reports just one.
  for (int32_t i = 0; i < fonts.count; ++i) {
    PdfFontBase* f = fonts.entries[i].font;
    if (f == nullptr) continue;
    const int32_t c = f->checkConformance();
    if (c != 0) return c;
  }
  for (int32_t i = 0; i < xobjects.count; ++i) {
    XObject* x = xobjects.entries[i].xobject;
    if (x == nullptr) continue;
    const int32_t c = x->unsupportedCode();
    if (c != 0) return c;
  }
  const uint32_t permitted = permittedColorFamilies(doc);
  for (int32_t i = 0; i < colorSpaces.count; ++i) {
    const int32_t c = colorFamilyCode(colorSpaces.entries[i].colorSpace, permitted, 0x60204040);
    if (c != 0) return c;
  }
  return 0;
}

// Fills a newly made entry. What the value does not give, such as a Name that is missing or not a
// string, keeps the entry's initial value.
void loadPropertyEntry(PropertyEntry* entry, PdfDocument* doc, const PdfObject* value) {
  // The check gets the reference itself, not the dictionary it leads to. A direct property list
  // keeps the visibility the entry was created with.
  if (value->kind == KIND_REF) entry->visible = isOCVisible(doc, value);
  PdfValue v;
  resolveInto(doc, v.get(), value);
  if (v->kind == KIND_DICT) {
    PdfValue name;
    resolveInto(doc, name.get(), dictFind(v->dict, "Name"));
    if (name->kind == KIND_STRING && name->length >= 0) {
      char* text = static_cast<char*>(memAlloc(static_cast<size_t>(name->length) + 1));
      if (text != nullptr) {
        if (name->length > 0) std::memcpy(text, name->bytes, static_cast<size_t>(name->length));
        // The text is ended with a zero, and its length is kept beside it because a PDF string may
        // contain zero bytes. An empty string gives a block of one byte and length 0, which
        // differs from a null name.
        text[name->length] = 0;
        entry->name = text;
        entry->length = name->length;
      }
    }
  }
}

}  // namespace vex
