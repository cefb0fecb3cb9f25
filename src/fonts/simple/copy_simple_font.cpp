/*
 * Rebuilds the font dictionary entry by entry, each key going down one of four paths.
 * FontDescriptor and ToUnicode go to helpers that bring their streams across, Encoding is reduced
 * to a dictionary or a name, and other values are resolved and have their references rewritten.
 * All paths share one copier, and so one object number map. The finished dictionary is stored in
 * the target only after the loop.
 */
#include "fonts/simple/copy_simple_font.h"

#include <cstring>

#include "base/pdf_value.h"
#include "document/copy/object_copy.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "fonts/pdf/font_copy.h"
#include "fonts/pdf_font.h"

namespace vex {

PdfFont* copySimpleFont(PdfFont* font, PdfDocument* target, ObjectNumberMap* map) {
  if (font == nullptr || target == nullptr || font->dict.kind != KIND_DICT || font->document == nullptr) return nullptr;
  ObjectNumberMap ownMap;
  if (map == nullptr) {
    // Sized by the source's xref count, since the map is looked up by source object numbers; at
    // least 1 even for an empty table.
    if (!ownMap.init(font->document->xrefCount > 0 ? font->document->xrefCount : 1)) return nullptr;
    map = &ownMap;
  }
  ObjectCopier copier(target, font->document, map, COPY_IMPORT);
  PdfDict built;
  const PdfDict* source = font->dict.dict;
  for (int32_t i = 0; i < source->count; ++i) {
    const char* key = source->entries[i]->key();
    const PdfObject* value = &source->entries[i]->value;
    if (std::strcmp(key, "FontDescriptor") == 0) {
      PdfDict desc;
      if (copyFontDescriptor(font, source, target, &desc, &copier)) dictSetDict(&built, key, &desc);
      continue;
    }
    PdfValue loaded;
    // Resolving makes an indirect value direct in the new dictionary: a Widths reference becomes
    // the array itself.
    resolveInto(font->document, loaded.get(), value);
    if (std::strcmp(key, "Encoding") == 0) {
      if (loaded->kind == KIND_DICT) {
        PdfDict enc;
        copyDictEntries(font, loaded->dict, &enc, &copier);
        dictSetDict(&built, key, &enc);
      } else if (loaded->kind == KIND_NAME) {
        dictSetName(&built, key, loaded->name);
      } else if (loaded->kind == KIND_STRING && loaded->bytes != nullptr) {
        dictSetName(&built, key, reinterpret_cast<const char*>(loaded->bytes));
      }
      continue;
    }
    if (std::strcmp(key, "ToUnicode") == 0) {
      // Takes the unresolved value, because a stream can only be reached through a reference;
      // object number 0 means nothing was copied, and the key is left out.
      const ObjectRef ref = copyStreamToDocument(font, value, target, &copier);
      if (ref.objNum != 0) dictSetRef(&built, key, ref.objNum, ref.gen);
      continue;
    }
    // Nested references still carry source object numbers, so they are rewritten before the value
    // enters the target's dictionary. A stream cannot be a direct dictionary value and is dropped.
    if (loaded->kind == KIND_DICT) copier.rewriteDict(loaded->dict, false);
    else if (loaded->kind == KIND_ARRAY) copier.rewriteArray(loaded->array, false);
    else if (loaded->kind == KIND_STREAM) continue;
    dictSet(&built, key, loaded.get());
  }
  return storeCopiedFont(target, &copier, &built);
}

}  // namespace vex
