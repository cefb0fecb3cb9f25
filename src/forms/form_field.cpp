// Loading a field tree, the lookups by name and reference, the field scripts,
// removing kids, and the read-only flag and partial-name writers.
#include "forms/form_field.h"

#include <cstring>
#include <new>

#include "base/pdf_text.h"
#include "base/pdf_value.h"
#include "base/utf.h"
#include "document/file/number_set.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/file/value_readers.h"
#include "document/navigation/action.h"
#include "forms/annot_widget.h"
#include "forms/field_text.h"
#include "forms/signature_record.h"

namespace vex {

FormField::~FormField() {
  // The widget that shows the field forgets it before it goes (a field the
  // form removes may still be bound to a loaded widget).
  if (widget != nullptr) widget->fieldDeleted(this);
  widget = nullptr;
  kids.clear();
  if (signature != nullptr) {
    signature->release();
    delete signature;
    signature = nullptr;
  }
  clearValue(&value);
  clearValue(&defaultValue);
  clearValue(&defaultAppearance);
}

bool FormField::isSigned() const {
  return kind == FIELD_KIND_SIGNATURE && signature != nullptr && signature->hasSignatureBytes();
}

bool storeFieldDict(PdfDocument* doc, int32_t objNum, int32_t gen, const PdfDict* dict) {
  return objNum > 0 && storeDictCopy(doc, objNum, gen, dict);
}

// The walk keeps the fields of the tree met so far: a Kids entry met again
// (a cycle, or a field shared by two parents) is skipped, so loading ends and
// stays linear in the number of field objects; the depth is bounded too.
bool FormField::loadFieldTree(FormField* parentField, PdfDocument* doc, int32_t objNum, int32_t gen) {
  ObjectNumberSet seen;
  (void)seen.insert(objNum);
  return loadTree(parentField, doc, objNum, gen, 0, &seen);
}

bool FormField::loadTree(FormField* parentField, PdfDocument* doc, int32_t objNum, int32_t gen, int32_t depth,
                         ObjectNumberSet* seen) {
  document = doc;
  PdfValue dict;
  if (doc == nullptr) return false;
  doc->getIndirectObject(dict.get(), objNum, gen);
  if (dict->kind != KIND_DICT) return false;
  parent = parentField;
  reference = {objNum, gen};
  const PdfDict* d = dict->dict;
  PdfValue v;
  if (const PdfObject* ft = dictFind(d, "FT")) {
    resolveInto(doc, v.get(), ft);
    if (v->kind == KIND_NAME) {
      static const char* const kNames[4] = {"Btn", "Tx", "Ch", "Sig"};
      for (int16_t k = 0; k < 4; ++k) {
        if (std::strcmp(v->name, kNames[k]) == 0) kind = static_cast<int16_t>(k + 1);
      }
    }
  }
  if (const PdfObject* ff = dictFind(d, "Ff")) flags = readIntValue(doc, ff);
  if (kind == FIELD_KIND_TEXT) {
    const PdfObject* ml = dictFind(d, "MaxLen");
    maxLength = ml != nullptr ? readIntValue(doc, ml) : 0;
  }
  if (kind == FIELD_KIND_SIGNATURE) {
    resolveInto(doc, v.get(), dictFind(d, "V"));
    if (v->kind == KIND_DICT) {
      signature = new (std::nothrow) SignatureRecord();
      if (signature != nullptr) (void)signature->load(doc, v->dict);
    }
  }
  resolveInto(doc, v.get(), dictFind(d, "Kids"));
  if (v->kind == KIND_ARRAY && depth < kMaxFieldDepth) {
    const PdfArray* a = v->array;
    if (!kids.reserve(a->count) || !widgetRefs.reserve(a->count)) return true;
    for (int32_t i = 0; i < a->count; ++i) {
      const PdfObject* item = &a->items[i];
      if (item->kind != KIND_REF) continue;
      if (item->objNum == objNum) {
        (void)widgetRefs.append({item->objNum, item->gen});
        continue;
      }
      PdfValue kidDict;
      doc->getIndirectObject(kidDict.get(), item->objNum, item->gen);
      if (kidDict->kind != KIND_DICT) continue;
      if (dictFind(kidDict->dict, "Subtype") != nullptr && dictFind(kidDict->dict, "Parent") == nullptr) {
        (void)widgetRefs.append({item->objNum, item->gen});
        continue;
      }
      kidDict.reset();
      // A kid met before in this tree is not loaded again.
      if (!seen->insert(item->objNum)) continue;
      std::unique_ptr<FormField> kid(new (std::nothrow) FormField());
      if (kid == nullptr) break;
      kid->siblingIndex = kids.size();
      if (kind != FIELD_KIND_NONE) {
        kid->kind = kind;
        kid->flags = flags;
      }
      if (!kid->loadTree(this, doc, item->objNum, item->gen, depth + 1, seen)) continue;
      if (!kids.append(std::move(kid))) break;
    }
  }
  resolveInto(doc, v.get(), dictFind(d, "Opt"));
  if (v->kind == KIND_ARRAY && options.reserve(v->array->count)) {
    for (int32_t i = 0; i < v->array->count; ++i) {
      FieldOption option;
      PdfValue entry;
      resolveInto(doc, entry.get(), &v->array->items[i]);
      if (entry->kind == KIND_ARRAY) {
        if (entry->array->count > 0) loadByteString(doc, &option.exportValue, &entry->array->items[0]);
        if (entry->array->count > 1) loadByteString(doc, &option.displayText, &entry->array->items[1]);
      } else if (entry->kind == KIND_STRING) {
        (void)setByteString(&option.exportValue, entry->bytes, entry->length);
      }
      (void)options.append(std::move(option));
    }
  }
  // Every entry of I is kept (a 16-bit count dropped all but the last few
  // of a long array).
  resolveInto(doc, v.get(), dictFind(d, "I"));
  if (v->kind == KIND_ARRAY && selection.reserve(v->array->count)) {
    for (int32_t i = 0; i < v->array->count; ++i) (void)selection.append(readIntValue(doc, &v->array->items[i]));
  }
  resolveInto(doc, v.get(), dictFind(d, "T"));
  if (v->kind == KIND_STRING) (void)setByteString(&partialName, v->bytes, v->length);
  resolveInto(doc, &value, dictFind(d, "V"));
  resolveInto(doc, &defaultValue, dictFind(d, "DV"));
  resolveInto(doc, &defaultAppearance, dictFind(d, "DA"));
  if (value.kind == KIND_NULL) (void)copyValue(&value, &defaultValue);
  // Most choice fields carry their choice in V alone.
  if (kind == FIELD_KIND_CHOICE && dictFind(d, "I") == nullptr) selectFromValue();
  return true;
}

FormField* FormField::findByName(const char* name) {
  if (name == nullptr) return nullptr;
  // A field matched by its key continues in its kids with the rest of the
  // name; unnamed fields and "#" names pass the whole name to their kids.
  TextOut key;
  fieldNameKey(this, &key);
  const size_t kn = static_cast<size_t>(key.size());
  if (kn > 0 && key.data()[0] != '#' && std::strncmp(name, key.data(), kn) == 0) {
    if (name[kn] == 0) return this;
    if (name[kn] != '.') return nullptr;
    name += kn + 1;
  }
  for (auto& kid : kids) {
    if (FormField* f = kid->findByName(name)) return f;
  }
  return nullptr;
}

FormField* FormField::findByRef(int32_t objNum) {
  if (reference.objNum == objNum) return this;
  for (const FieldRef& r : widgetRefs) {
    if (r.objNum == objNum) return this;
  }
  for (auto& kid : kids) {
    if (FormField* f = kid->findByRef(objNum)) return f;
  }
  return nullptr;
}

Action* FormField::getScript(int32_t trigger) {
  if (trigger < 0 || trigger > 3 || document == nullptr) return nullptr;
  PdfValue dict;
  document->getIndirectObject(dict.get(), reference.objNum, reference.gen);
  if (dict->kind != KIND_DICT) return nullptr;
  const PdfObject* aa = dictFind(dict->dict, "AA");
  if (aa == nullptr) return parent != nullptr ? parent->getScript(trigger) : nullptr;
  PdfValue actions;
  resolveInto(document, actions.get(), aa);
  if (actions->kind != KIND_DICT || kind == FIELD_KIND_NONE) return nullptr;
  static const char* const kTriggers[4] = {"K", "F", "V", "C"};
  const PdfObject* entry = dictFind(actions->dict, kTriggers[trigger]);
  if (entry == nullptr) return nullptr;
  Action* action = createAction(document, entry);
  if (action != nullptr && action->kind != ACTION_JAVASCRIPT) {
    delete action;
    action = nullptr;
  }
  return action;
}

namespace {

// Removes the entry of objNum from the array under key of the dictionary
// (objNum, gen) and stores the dictionary; false (nothing changed) when the
// dictionary or the array is not there.
bool removeArrayEntry(PdfDocument* doc, FieldRef holder, const char* key, int32_t objNum) {
  PdfValue dict;
  doc->getIndirectObject(dict.get(), holder.objNum, holder.gen);
  if (dict->kind != KIND_DICT) return false;
  PdfValue list;
  resolveInto(doc, list.get(), dictFind(dict->dict, key));
  if (list->kind != KIND_ARRAY) return false;
  for (int32_t i = 0; i < list->array->count; ++i) {
    const PdfObject* item = &list->array->items[i];
    if (item->kind == KIND_REF && item->objNum == objNum) {
      arrayRemoveAt(list->array, i);
      break;
    }
  }
  if (!dictSet(dict->dict, key, list.get())) return false;
  return storeFieldDict(doc, holder.objNum, holder.gen, dict->dict);
}

}  // namespace

bool FormField::removeKid(FormField* kid) {
  for (int32_t i = 0; i < kids.size(); ++i) {
    if (kids[i].get() == kid) {
      if (removeArrayEntry(document, reference, "Kids", kid->reference.objNum)) kids.removeAt(i);
      return true;
    }
    if (kids[i]->removeKid(kid)) return true;
  }
  return false;
}

void FormField::setFlags(int32_t readOnly) {
  if (parent != nullptr && ((isCheckBox() && parent->isCheckBox()) || (isRadio() && parent->isRadio()))) {
    parent->setFlags(readOnly);
    return;
  }
  if (document == nullptr) return;
  PdfValue dict;
  document->getIndirectObject(dict.get(), reference.objNum, reference.gen);
  if (dict->kind != KIND_DICT) return;
  flags = readOnly != 0 ? (flags | FIELD_FLAG_READ_ONLY) : (flags & ~FIELD_FLAG_READ_ONLY);
  if (dictSetInt(dict->dict, "Ff", flags)) (void)storeFieldDict(document, reference.objNum, reference.gen, dict->dict);
}

void FormField::setName(const uint16_t* name) {
  if (name == nullptr) return;
  OwnedBytes text;
  utf16ToPdfString(&text, name, true);
  partialName = std::move(text);
  if (document == nullptr) return;
  PdfValue dict;
  document->getIndirectObject(dict.get(), reference.objNum, reference.gen);
  if (dict->kind != KIND_DICT) return;
  if (dictSetString(dict->dict, "T", partialName.bytes, partialName.length))
    (void)storeFieldDict(document, reference.objNum, reference.gen, dict->dict);
}

}  // namespace vex
