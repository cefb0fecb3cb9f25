// Page import of a Type 0 font: its descendant CIDFont, descriptor,
// CIDToGIDMap, encoding CMap and ToUnicode streams rebuilt as new objects of
// the target document, every other reference mapped to its copy there.
#include <cstring>

#include "base/pdf_value.h"
#include "document/copy/object_copy.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "fonts/pdf/cid_font.h"
#include "fonts/pdf/font_copy.h"

namespace vex {

namespace {

// A loaded value of the source with its references mapped; false for a
// stream (streams are copied as objects of their own) or a failed rewrite.
bool mappedValue(PdfFont* font, const PdfObject* value, ObjectCopier* copier, PdfValue* out) {
  resolveInto(font->document, out->get(), value);
  if (out->kind() == KIND_DICT) return copier->rewriteDict(out->get()->dict, false);
  if (out->kind() == KIND_ARRAY) return copier->rewriteArray(out->get()->array, false);
  // The remaining kinds, such as numbers, names and strings, hold no references and pass as they
  // are.
  return out->kind() != KIND_STREAM;
}

// A name is kept, a stream copied as a new object; anything else is left
// out (false).
bool copyNameOrStream(PdfFont* font, const PdfObject* value, PdfDocument* target, ObjectCopier* copier,
                      const char* key, PdfDict* out) {
  PdfValue loaded;
  resolveInto(font->document, loaded.get(), value);
  // A predefined name such as Identity-H means the same in the target, so no object has to be made
  // for it.
  if (loaded->kind == KIND_NAME) return dictSetName(out, key, loaded->name);
  if (loaded->kind != KIND_STREAM) return false;
  const ObjectRef ref = copyStreamToDocument(font, value, target, copier);
  return ref.objNum != 0 && dictSetRef(out, key, ref.objNum, ref.gen);
}

// Rebuilds the descendant entry by entry and stores it as a new object of the target. An entry
// that cannot be copied is left out and the rest goes on; {0, 0} comes back only when the
// descendant itself gets no number or cannot be stored.
ObjectRef copyDescendant(PdfFont* font, const PdfDict* source, PdfDocument* target, ObjectCopier* copier) {
  PdfDict built;
  for (int32_t i = 0; i < source->count; ++i) {
    const char* key = source->entries[i]->key();
    const PdfObject* value = &source->entries[i]->value;
    if (std::strcmp(key, "FontDescriptor") == 0) {
      PdfDict desc;
      if (!copyFontDescriptor(font, source, target, &desc, copier)) continue;
      // The number is taken after the descriptor was copied, so a failed copy uses up none.
      const ObjectRef ref = takeNewObject(target);
      if (ref.objNum != 0 && storeDictCopy(target, ref.objNum, ref.gen, &desc)) dictSetRef(&built, key, ref.objNum, ref.gen);
    } else if (std::strcmp(key, "CIDToGIDMap") == 0) {
      (void)copyNameOrStream(font, value, target, copier, key, &built);
    } else if (std::strcmp(key, "CIDSystemInfo") == 0) {
      PdfValue info;
      // The loaded dictionary is placed directly in the new descendant, even when the source held
      // it by reference.
      resolveInto(font->document, info.get(), value);
      if (info->kind != KIND_DICT) continue;
      PdfDict copy;
      if (copyDictEntries(font, info->dict, &copy, copier)) dictSetDict(&built, key, &copy);
    } else {
      // Widths and other plain entries come through here. The value is loaded first, so a W array
      // kept as a separate object in the source becomes a direct array in the copy.
      PdfValue v;
      if (mappedValue(font, value, copier, &v)) dictSet(&built, key, v.get());
    }
  }
  const ObjectRef ref = takeNewObject(target);
  if (ref.objNum == 0 || !storeDictCopy(target, ref.objNum, ref.gen, &built)) return {0, 0};
  return ref;
}

}  // namespace

// Copies the descendant first, because the new font dictionary needs its reference, then rebuilds
// the font's own entries and stores them through storeCopiedFont. Null when the descendant is
// missing or cannot be stored; another entry that fails is only left out.
PdfFont* PdfFontType0::copyToDocument(PdfDocument* target, ObjectNumberMap* map) {
  if (target == nullptr || document == nullptr || dict.kind != KIND_DICT) return nullptr;
  PdfValue fonts;
  resolveInto(document, fonts.get(), dictFind(dict.dict, "DescendantFonts"));
  if (fonts->kind != KIND_ARRAY || fonts->array->count < 1) return nullptr;
  PdfValue descendant;
  resolveInto(document, descendant.get(), &fonts->array->items[0]);
  if (descendant->kind != KIND_DICT) return nullptr;
  // Declared outside the branch because map may point to it and the copier uses it until the
  // function returns. A map passed by the caller is used instead, so the numbers recorded there
  // carry over between calls.
  ObjectNumberMap ownMap;
  if (map == nullptr) {
    // Sized by the source's object count, with at least one slot for a document that has no
    // cross-reference entries.
    if (!ownMap.init(document->xrefCount > 0 ? document->xrefCount : 1)) return nullptr;
    map = &ownMap;
  }
  ObjectCopier copier(target, document, map, COPY_IMPORT);
  const ObjectRef cidFont = copyDescendant(this, descendant->dict, target, &copier);
  if (cidFont.objNum == 0) return nullptr;
  PdfDict built;
  const PdfDict* source = dict.dict;
  for (int32_t i = 0; i < source->count; ++i) {
    const char* key = source->entries[i]->key();
    const PdfObject* value = &source->entries[i]->value;
    // The source array is not copied: its references belong to the source document, so a new array
    // with the copied descendant takes its place.
    if (std::strcmp(key, "DescendantFonts") == 0) {
      PdfArray one;
      if (arrayAppendRef(&one, cidFont.objNum, cidFont.gen)) dictSetArray(&built, key, &one);
      clearArray(&one);
    } else if (std::strcmp(key, "Encoding") == 0 || std::strcmp(key, "ToUnicode") == 0) {
      (void)copyNameOrStream(this, value, target, &copier, key, &built);
    } else {
      PdfValue v;
      if (mappedValue(this, value, &copier, &v)) dictSet(&built, key, v.get());
    }
  }
  return storeCopiedFont(target, &copier, &built);
}

}  // namespace vex
