// The text-field value and default appearance of a field: reading them (the
// value climbs to text-field ancestors) and writing them into the field's
// dictionary.
#include <cstring>

#include "base/pdf_value.h"
#include "document/file/pdf_document.h"
#include "forms/form_field.h"

namespace vex {

namespace {

const PdfObject* stringOf(const PdfObject& v) { return v.kind == KIND_STRING ? &v : nullptr; }

}  // namespace

const PdfObject* FormField::getValueText() const {
  for (const FormField* f = this; f != nullptr && f->kind == FIELD_KIND_TEXT; f = f->parent) {
    if (const PdfObject* s = stringOf(f->value)) return s;
  }
  return nullptr;
}

const PdfObject* FormField::getDAString() const {
  if (kind != FIELD_KIND_TEXT && kind != FIELD_KIND_CHOICE) return nullptr;
  return stringOf(defaultAppearance);
}

void FormField::setValue(const ByteString* text) {
  if (kind != FIELD_KIND_TEXT || text == nullptr) return;
  PdfValue copy;
  if (!setStringValue(copy.get(), text->bytes, text->length)) return;
  copy.moveTo(&value);
  if (document == nullptr) return;
  PdfValue dict;
  document->getIndirectObject(dict.get(), reference.objNum, reference.gen);
  if (dict->kind != KIND_DICT) return;
  if (isPassword()) {
    // A password stays in memory: the file keeps none (an old one goes).
    if (dictFind(dict->dict, "V") == nullptr) return;
    dictRemove(dict->dict, "V");
  } else if (!dictSetString(dict->dict, "V", text->bytes, text->length)) {
    return;
  }
  (void)storeFieldDict(document, reference.objNum, reference.gen, dict->dict);
}

void FormField::setDA(const ByteString* text) {
  if (kind != FIELD_KIND_TEXT || text == nullptr) return;
  PdfValue copy;
  if (!setStringValue(copy.get(), text->bytes, text->length)) return;
  copy.moveTo(&defaultAppearance);
  if (document == nullptr) return;
  PdfValue dict;
  document->getIndirectObject(dict.get(), reference.objNum, reference.gen);
  if (dict->kind != KIND_DICT) return;
  if (dictSetString(dict->dict, "DA", text->bytes, text->length))
    (void)storeFieldDict(document, reference.objNum, reference.gen, dict->dict);
}

}  // namespace vex
