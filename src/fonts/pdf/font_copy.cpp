/*
 * Rebuilds parts of a font inside another document. Values are resolved in the font's own document
 * and nested references rewritten through the copier, while streams are decoded, deflated again
 * and stored as new objects of the target. The dictionary copies have to run before
 * storeCopiedFont, which drains the copier's queue, stores the finished dictionary and loads it as
 * a font. writeFlateStream stands apart: it fills an object number the caller already holds.
 */
#include "fonts/pdf/font_copy.h"

#include <cstring>
#include <new>

#include "base/mem_block.h"
#include "base/pdf_value.h"
#include "document/copy/object_copy.h"
#include "document/create/deflate_buffer.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "fonts/pdf/font_descriptor.h"
#include "fonts/pdf_font.h"

namespace vex {

namespace {

// A value of the font's document, loaded, with the references inside it
// mapped to their copies.
bool loadMapped(PdfFont* font, const PdfObject* value, ObjectCopier* copier, PdfValue* out) {
  // A reference at the top level is resolved away, so the copied entry becomes a direct value;
  // only references nested in a dictionary or array are left to map.
  resolveInto(font->document, out->get(), value);
  if (out->kind() == KIND_DICT) return copier->rewriteDict(out->get()->dict, false);
  if (out->kind() == KIND_ARRAY) return copier->rewriteArray(out->get()->array, false);
  if (out->kind() == KIND_STREAM) return false;  // streams are copied as objects of their own
  return true;
}

// A new stream object of target holding bytes deflated, with dict's entries.
ObjectRef storeDeflated(PdfDocument* target, const PdfDict* dict, const uint8_t* bytes, int64_t length) {
  int64_t packedLength = 0;
  uint8_t* packed = deflateBuffer(bytes, length, &packedLength);
  if (packed == nullptr) return {0, 0};
  // The object number is taken only after compression has succeeded, so a failed deflate uses up
  // no number in the target.
  ObjectRef ref = takeNewObject(target);
  if (ref.objNum == 0) {
    memFree(packed);
    return {0, 0};
  }
  PdfValue value;
  PdfStream* s = new (std::nothrow) PdfStream();
  if (s == nullptr) {
    memFree(packed);
    return {0, 0};
  }
  value->kind = KIND_STREAM;
  value->stream = s;
  if (dict != nullptr) (void)copyDict(&s->dict, dict);
  // The bytes were decoded before being deflated here, so parameters meant for the source's filter
  // would make a reader misdecode the new data.
  dictRemove(&s->dict, "DecodeParms");
  dictSetName(&s->dict, "Filter", "FlateDecode");
  if (!setStreamData(target, ref, s, packed, packedLength)) return {0, 0};
  // release hands the stream over to moved, so value no longer owns it when it goes out of scope.
  PdfObject moved = value.release();
  if (!storeNewObject(target, ref, &moved)) return {0, 0};
  return ref;
}

}  // namespace

bool copyDictEntries(PdfFont* font, const PdfDict* source, PdfDict* target, ObjectCopier* copier) {
  if (source == nullptr) return true;
  for (int32_t i = 0; i < source->count; ++i) {
    PdfValue v;
    // An entry that cannot be mapped, such as one whose value is a stream, is skipped and the copy
    // goes on; only a failed dictSet makes the result false.
    if (!loadMapped(font, &source->entries[i]->value, copier, &v)) continue;
    if (!dictSet(target, source->entries[i]->key(), v.get())) return false;
  }
  return true;
}

ObjectRef copyStreamToDocument(PdfFont* font, const PdfObject* sourceStream, PdfDocument* target,
                               ObjectCopier* copier) {
  PdfValue stream;
  resolveInto(font->document, stream.get(), sourceStream);
  if (stream->kind != KIND_STREAM || target == nullptr) return {0, 0};
  MemBlock<uint8_t> data;
  int32_t n = 0;
  if (!readWholeStream(font->document, stream.get(), kMaxCopiedStream, &data, &n)) return {0, 0};
  PdfDict dict;
  if (!copyDictEntries(font, &stream->stream->dict, &dict, copier)) return {0, 0};
  // Both entries describe the source's encoded bytes. storeDeflated writes its own Filter and also
  // drops DecodeParms.
  dictRemove(&dict, "Filter");
  dictRemove(&dict, "Length");
  return storeDeflated(target, &dict, data.get(), n);
}

bool copyFontDescriptor(PdfFont* font, const PdfDict* sourceFontDict, PdfDocument* target, PdfDict* out,
                        ObjectCopier* copier) {
  PdfValue desc;
  resolveInto(font->document, desc.get(), dictFind(sourceFontDict, "FontDescriptor"));
  if (desc->kind != KIND_DICT) return false;
  const PdfDict* d = desc->dict;
  for (int32_t i = 0; i < d->count; ++i) {
    const char* key = d->entries[i]->key();
    const PdfObject* value = &d->entries[i]->value;
    if (std::strcmp(key, "Style") == 0 || std::strcmp(key, "FD") == 0) continue;
    const bool fontFile =
        std::strcmp(key, "FontFile") == 0 || std::strcmp(key, "FontFile2") == 0 || std::strcmp(key, "FontFile3") == 0;
    PdfValue loaded;
    resolveInto(font->document, loaded.get(), value);
    // Only the three font file keys and CIDSet may carry a stream across. A stream under another
    // key is dropped, and so is one of these four keys when its value is no stream. For example,
    // FontFile2 naming object 12 becomes a reference to the new object number, never to 12 of the
    // source.
    if (fontFile || std::strcmp(key, "CIDSet") == 0 || loaded->kind == KIND_STREAM) {
      if (loaded->kind != KIND_STREAM || (!fontFile && std::strcmp(key, "CIDSet") != 0)) continue;
      const ObjectRef ref = copyStreamToDocument(font, value, target, copier);
      // When the stream could not be copied the key is left out, so the new descriptor holds no
      // dangling reference.
      if (ref.objNum != 0) dictSetRef(out, key, ref.objNum, ref.gen);
      continue;
    }
    PdfValue mapped;
    if (!loadMapped(font, value, copier, &mapped)) continue;
    dictSet(out, key, mapped.get());
  }
  return true;
}

PdfFont* storeCopiedFont(PdfDocument* target, ObjectCopier* copier, const PdfDict* built) {
  // The objects the mapped references name are copied before the font.
  (void)copier->drain(0);
  const ObjectRef ref = takeNewObject(target);
  if (ref.objNum == 0 || !storeDictCopy(target, ref.objNum, ref.gen, built)) return nullptr;
  PdfObject r;
  setRefValue(&r, ref.objNum, ref.gen);
  // Loading through a reference rather than the dictionary itself lets loadFont cache the font
  // under its new object number.
  return loadFont(target, &r);
}

bool writeFlateStream(PdfDocument* doc, ObjectRef ref, const uint8_t* bytes, int32_t length) {
  if (doc == nullptr || bytes == nullptr || length <= 0 || ref.objNum == 0) return false;
  int64_t packedLength = 0;
  uint8_t* packed = deflateBuffer(bytes, length, &packedLength);
  if (packed == nullptr) return false;
  PdfValue value;
  PdfStream* s = new (std::nothrow) PdfStream();
  if (s == nullptr) {
    memFree(packed);
    return false;
  }
  value->kind = KIND_STREAM;
  value->stream = s;
  dictSetName(&s->dict, "Filter", "FlateDecode");
  if (!setStreamData(doc, ref, s, packed, packedLength)) return false;
  PdfObject moved = value.release();
  return storeNewObject(doc, ref, &moved);
}

}  // namespace vex
