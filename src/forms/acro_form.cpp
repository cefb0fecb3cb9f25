// Loading the form, adding and removing fields, the lookups over the
// top-level fields, and the default resources.
#include "forms/acro_form.h"

#include <cstring>
#include <new>

#include "base/pdf_text.h"
#include "base/pdf_value.h"
#include "base/utf.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/file/value_readers.h"
#include "document/pages/pdf_resources.h"

namespace vex {

AcroForm::~AcroForm() { clear(); }

// clear leaves formReference, hasXfa and the document, catalog and root links alone, so they are
// reset after it; a left-over formReference would make ensureDictionary accept an object number of
// the earlier document.
void AcroForm::init() {
  clear();
  formReference = {};
  datasetsReference = {};
  loaded = 0;
  hasXfa = 0;
  document = nullptr;
  catalog_ = nullptr;
  root_ = {};
}

// drLoaded_ must go back to false together with drResources: if it stayed true, defaultResources
// would answer null without reading DR again.
void AcroForm::clear() {
  drResources.reset();
  drLoaded_ = false;
  topFields.clear();
  datasetsReference = {};
  loaded = 0;
  clearValue(&direct_);
}

void AcroForm::load(PdfDocument* doc, const PdfObject* value, PdfObject* catalog, FieldRef root) {
  // These are kept even when the catalog has no form, because ensureDictionary needs them to
  // create one at the first edit.
  document = doc;
  catalog_ = catalog;
  root_ = root;
  if (value == nullptr || doc == nullptr) return;
  if (value->kind == KIND_REF) formReference = {value->objNum, value->gen};
  PdfValue dict;
  resolveInto(doc, dict.get(), value);
  loaded = 1;
  if (dict->kind != KIND_DICT) return;
  if (value->kind == KIND_DICT) (void)copyValue(&direct_, value);
  const PdfDict* d = dict->dict;
  PdfValue fields;
  resolveInto(doc, fields.get(), dictFind(d, "Fields"));
  if (dictFind(d, "Fields") != nullptr) {
    if (fields->kind != KIND_ARRAY) return;
    if (!topFields.reserve(fields->array->count)) return;
    for (int32_t i = 0; i < fields->array->count; ++i) {
      // Only a reference can become a field, as loadFieldTree goes by object number. An entry that
      // fails still takes a slot, holding null, so loops over topFields have to test for null.
      const PdfObject* item = &fields->array->items[i];
      std::unique_ptr<FormField> field(new (std::nothrow) FormField());
      if (field != nullptr && (item->kind != KIND_REF || !field->loadFieldTree(nullptr, doc, item->objNum, item->gen)))
        field.reset();
      (void)topFields.append(std::move(field));
    }
  }
  const PdfObject* xfa = dictFind(d, "XFA");
  if (xfa == nullptr) return;
  hasXfa = 1;
  PdfValue packets;
  resolveInto(doc, packets.get(), xfa);
  if (packets->kind == KIND_ARRAY) {
    const PdfArray* a = packets->array;
    // The array holds pairs of a name and its packet. With five items i takes 0 and 2, and the
    // fifth, a name without a packet, is left out.
    for (int32_t i = 0; i + 1 < a->count; i += 2) {
      ByteString name;
      loadByteString(doc, &name, &a->items[i]);
      const PdfObject* packet = &a->items[i + 1];
      if (name.length == 8 && std::memcmp(name.bytes, "datasets", 8) == 0 && packet->kind == KIND_REF) {
        datasetsReference = {packet->objNum, packet->gen};
      } else if (name.length == 8 && std::memcmp(name.bytes, "template", 8) == 0) {
        matchXfaTemplate(packet);
      }
      clearByteString(&name);
    }
  } else if (packets->kind == KIND_STREAM && xfa->kind == KIND_REF) {
    datasetsReference = {xfa->objNum, xfa->gen};
  }
}

// Takes the reference already known, else one found in the catalog, else stores a new object made
// from the direct dictionary or with an empty Fields array. formReference is set only after the
// object is stored and the catalog's entry changed, so a failure before that leaves it unset and
// the next edit tries again.
bool AcroForm::ensureDictionary() {
  if (formReference.objNum > 0) return true;
  if (document == nullptr || catalog_ == nullptr || catalog_->kind != KIND_DICT || root_.objNum <= 0) return false;
  PdfValue dict;
  const PdfObject* entry = dictFind(catalog_->dict, "AcroForm");
  if (entry != nullptr && entry->kind == KIND_REF) {
    formReference = {entry->objNum, entry->gen};
    return true;
  }
  if (direct_.kind == KIND_DICT) {
    (void)dict.copyFrom(&direct_);
  } else {
    PdfDict* d = setDictValue(dict.get());
    PdfValue fields;
    if (d == nullptr || setArrayValue(fields.get()) == nullptr || !dictSet(d, "Fields", fields.get())) return false;
  }
  const int32_t num = document->takeNewObjectNumber();
  if (num <= 0 || !storeObjectMove(document, num, 0, dict.get())) return false;
  // The cached catalog and its stored copy both name the new object.
  if (!dictSetRef(catalog_->dict, "AcroForm", num, 0)) return false;
  (void)storeDictCopy(document, root_.objNum, root_.gen, catalog_->dict);
  formReference = {num, 0};
  clearValue(&direct_);
  return true;
}

// Fetches the form's dictionary for an edit. It may create the object and rewrite the catalog, so
// code that only reads should not call it; storeDict writes the changes made to out.
bool AcroForm::loadDict(PdfObject* out) {
  clearValue(out);
  if (!ensureDictionary()) return false;
  document->getIndirectObject(out, formReference.objNum, formReference.gen);
  return out->kind == KIND_DICT;
}

bool AcroForm::storeDict(const PdfDict* dict) {
  return storeFieldDict(document, formReference.objNum, formReference.gen, dict);
}

FormField* AcroForm::addField(int32_t objNum, int32_t gen) {
  if (objNum == 0 || document == nullptr) return nullptr;
  PdfValue dict;
  if (!loadDict(dict.get())) return nullptr;
  std::unique_ptr<FormField> field(new (std::nothrow) FormField());
  if (field == nullptr) return nullptr;
  FormField* added = field.get();
  if (!field->loadFieldTree(nullptr, document, objNum, gen)) added = nullptr, field.reset();
  if (!topFields.append(std::move(field))) return nullptr;
  PdfValue list;
  PdfArray* a = setArrayValue(list.get());
  if (a == nullptr) return added;
  for (const auto& f : topFields) {
    if (f != nullptr) (void)arrayAppendRef(a, f->reference.objNum, f->reference.gen);
  }
  if (dictSet(dict->dict, "Fields", list.get())) (void)storeDict(dict->dict);
  return added;
}

// Looks through the top-level slots in order. A top-level field leaves both the stored Fields
// array and topFields; for others each tree is asked through removeKid until one reports that it
// removed the field.
void AcroForm::removeField(FormField* field) {
  if (field == nullptr) return;
  for (int32_t i = 0; i < topFields.size(); ++i) {
    FormField* slot = topFields[i].get();
    if (slot == nullptr) continue;
    if (slot == field) {
      PdfValue dict, list;
      if (!loadDict(dict.get())) return;
      resolveInto(document, list.get(), dictFind(dict->dict, "Fields"));
      if (list->kind != KIND_ARRAY) return;
      for (int32_t k = 0; k < list->array->count; ++k) {
        const PdfObject* item = &list->array->items[k];
        if (item->kind == KIND_REF && item->objNum == field->reference.objNum) {
          arrayRemoveAt(list->array, k);
          break;
        }
      }
      if (!dictSet(dict->dict, "Fields", list.get())) return;
      (void)storeDict(dict->dict);
      // topFields owns the field, so this comes last: the search above still reads
      // field->reference, and the caller's pointer is dead afterwards.
      topFields.removeAt(i);
      return;
    }
    if (slot->removeKid(field)) return;
  }
}

FormField* AcroForm::findFieldByRef(int32_t objNum) {
  for (auto& f : topFields) {
    if (f == nullptr) continue;
    if (FormField* hit = f->findByRef(objNum)) return hit;
  }
  return nullptr;
}

FormField* AcroForm::findFieldByName(const uint16_t* name) {
  if (name == nullptr) return nullptr;
  for (auto& f : topFields) {
    if (f == nullptr) continue;
    uint16_t own[255];
    f->ownName(own, 255);
    if (utf16Compare(own, name) == 0) return f.get();
  }
  return nullptr;
}

FormField* AcroForm::findFieldByPdfName(const ByteString* name) {
  uint16_t text[256];
  pdfTextToUtf16(name, text, 256);
  return findFieldByName(text);
}

// DR is read once. drLoaded_ is set before the reading, so a form without DR gives null from then
// on without another look. The dictionary comes from formReference or direct_ and not through
// loadDict, which could write to the document.
PdfResources* AcroForm::defaultResources() {
  if (drLoaded_ || document == nullptr) return drResources.get();
  drLoaded_ = true;
  PdfValue dict;
  if (formReference.objNum > 0) {
    document->getIndirectObject(dict.get(), formReference.objNum, formReference.gen);
  } else {
    (void)dict.copyFrom(&direct_);
  }
  if (dict->kind != KIND_DICT) return nullptr;
  const PdfObject* dr = dictFind(dict->dict, "DR");
  if (dr == nullptr) return nullptr;
  drResources.reset(new (std::nothrow) PdfResources());
  if (drResources == nullptr) return nullptr;
  drResources->bind(document, dr);
  drResources->loadResources(document);
  return drResources.get();
}

PdfResources* AcroForm::getResources() {
  PdfResources* res = defaultResources();
  if (res != nullptr && res->ownObjNum > 0) return res;
  PdfValue dict;
  if (!loadDict(dict.get())) return nullptr;
  PdfValue value;
  if (res != nullptr) {
    resolveInto(document, value.get(), dictFind(dict->dict, "DR"));
    if (value->kind != KIND_DICT) return res;
  } else {
    PdfDict* d = setDictValue(value.get());
    PdfValue fonts;
    if (d == nullptr || setDictValue(fonts.get()) == nullptr || !dictSet(d, "Font", fonts.get())) return nullptr;
  }
  // The new object is stored before DR refers to it; when a step fails, res is returned as it was.
  const int32_t num = document->takeNewObjectNumber();
  if (num <= 0 || !storeObjectCopy(document, num, 0, value.get())) return res;
  if (!dictSetRef(dict->dict, "DR", num, 0) || !storeDict(dict->dict)) return res;
  PdfValue ref;
  setRefValue(ref.get(), num, 0);
  // Resources already loaded only take over the new number, since their content was copied
  // unchanged. Otherwise new ones are bound to the reference; drLoaded_ is true by now, so
  // defaultResources returns them later.
  if (res == nullptr) {
    drResources.reset(new (std::nothrow) PdfResources());
    res = drResources.get();
    if (res == nullptr) return nullptr;
    res->bind(document, ref.get());
    res->loadResources(document);
  } else {
    res->ownObjNum = num;
    res->ownGen = 0;
  }
  return res;
}

// Needs a DR that is already there; a form without one gives false until getResources has made it.
// When putFont does not take the font, the entry is set in DR's Font dictionary here and the
// form's dictionary is written.
bool AcroForm::addResourceFont(const char* name, int32_t objNum, int32_t gen) {
  PdfResources* res = defaultResources();
  if (res == nullptr || name == nullptr) return false;
  if (res->putFont(name, objNum, gen)) return true;
  PdfValue dict;
  if (!loadDict(dict.get())) return false;
  PdfValue dr, fonts;
  resolveInto(document, dr.get(), dictFind(dict->dict, "DR"));
  if (dr->kind != KIND_DICT && setDictValue(dr.get()) == nullptr) return false;
  resolveInto(document, fonts.get(), dictFind(dr->dict, "Font"));
  if (fonts->kind != KIND_DICT && setDictValue(fonts.get()) == nullptr) return false;
  if (!dictSetRef(fonts->dict, name, objNum, gen) || !dictSet(dr->dict, "Font", fonts.get()) ||
      !dictSet(dict->dict, "DR", dr.get()))
    return false;
  // The same object is emptied and bound again, so that pointers handed out earlier stay good.
  res->release();
  res->clear();
  res->bind(document, dr.get());
  res->loadResources(document);
  return storeDict(dict->dict);
}

// The test is for the field itself: a kid of an excluded field gives false, so the caller has to
// stop at the excluded parent.
bool FieldSelection::isExcluded(const FormField* f) const {
  for (const FormField* e : excluded) {
    if (e == f) return true;
  }
  return false;
}

namespace {

FormField* findListed(AcroForm* form, const PdfObject* entry) {
  if (entry->kind == KIND_REF) return form->findFieldByRef(entry->objNum);
  if (entry->kind != KIND_STRING) return nullptr;
  // A name of the list compares with the fields' names as UTF-8.
  const ByteString s = {entry->length, entry->bytes};
  // Each byte of the string becomes at most three UTF-8 bytes; 10 bytes give room for 38, plus
  // one. The sum is done in 64 bits because 800,000,000 * 3 would pass the 32-bit limit.
  const int64_t room = int64_t{entry->length} * 3 + 8;
  if (room > INT32_MAX) return nullptr;
  GrowArray<char> text;
  if (!text.reserve(room + 1)) return nullptr;
  pdfTextToUtf8ViaUtf16(&s, text.data(), static_cast<int32_t>(room));
  for (auto& f : form->topFields) {
    if (f == nullptr) continue;
    if (FormField* hit = f->findByName(text.data())) return hit;
  }
  return nullptr;
}

}  // namespace

// Appends to out without emptying its arrays, so the caller passes a fresh one. With two listed
// fields among five top-level ones, flags 0 puts the two in fields; flags 1 puts all five in
// fields and the two in excluded, which the caller must test with isExcluded. An empty list
// selects all five whatever the flags.
void selectFields(AcroForm* form, const PdfArray* list, int32_t flags, FieldSelection* out) {
  out->listed = false;
  const bool haveList = list != nullptr && list->count > 0;
  if (haveList && (flags & 1) == 0) {
    out->listed = true;
    for (int32_t i = 0; i < list->count; ++i) {
      if (FormField* f = findListed(form, &list->items[i])) (void)out->fields.append(f);
    }
    return;
  }
  // Every field, and with the exclude flag every field but the listed ones.
  if (haveList) {
    for (int32_t i = 0; i < list->count; ++i) {
      if (FormField* f = findListed(form, &list->items[i])) (void)out->excluded.append(f);
    }
  }
  for (auto& f : form->topFields) {
    if (f != nullptr) (void)out->fields.append(f.get());
  }
}

}  // namespace vex
