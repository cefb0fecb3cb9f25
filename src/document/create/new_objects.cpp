/*
 * Makes new PDF objects in a document and edits graphics states already in it. A new object takes
 * a number, has its value built in a local holder and is stored last, since storing moves the
 * value into the document. Stream bytes go to the end of the document's cache file when one is
 * open, else into a memory stream recorded for the object. initNewDocument starts an empty
 * document and depends on its first two objects getting the numbers 1 and 2.
 */
#include "document/create/new_objects.h"

#include <cstring>
#include <new>
#include <utility>

#include "base/pdf_value.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "base/utf.h"
#include "document/create/blend_mode_names.h"
#include "document/create/deflate_buffer.h"
#include "document/create/memory_stream_data.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"

namespace vex {

// initNewDocument writes these 16 bytes and sets fileLength to the same count, so the array size
// and both counts must change together.
const uint8_t kNewFileHeader[16] = {'%', 'P', 'D', 'F', '-', '1', '.', '7', '\r', '%', 0xC8, 0xF0, 0xB5, 0xD8, '\r', '\n'};

ObjectRef takeNewObject(PdfDocument* doc) {
  if (doc == nullptr) return {0, 0};
  int32_t n = doc->takeNewObjectNumber();
  // A number below 1 becomes 0, so callers need only test objNum against 0. New objects have
  // generation 0.
  return {n > 0 ? n : 0, 0};
}

bool storeNewObject(PdfDocument* doc, ObjectRef ref, PdfObject* value) {
  return storeObjectMove(doc, ref.objNum, ref.gen, value);  // numbers below 1 get no slot
}

ObjectRef addNewObject(PdfDocument* doc, PdfObject* value) {
  // Adopted before a number is asked for, so value is taken over even when the call fails and the
  // caller must not free it.
  PdfValue taken = PdfValue::adopt(value);  // freed here unless stored
  ObjectRef ref = takeNewObject(doc);
  if (ref.objNum == 0 || !storeNewObject(doc, ref, taken.get())) return {0, 0};
  return ref;
}

namespace {

// Appends bytes at the end of the cache file: the position they start at,
// or -1 when they could not all be written.
int64_t appendToCacheFile(PdfDocument* doc, const uint8_t* bytes, int64_t length) {
  FileStream* f = &doc->cacheFile;
  // Writing only at the end keeps the offsets recorded by earlier streams valid. Bytes left by a
  // partial write are simply never referred to, as the next call seeks to the new end.
  if (!f->seek(SEEK_FROM_END, 0)) return -1;
  int64_t at = f->tell();
  if (at < 0) return -1;
  if (length > 0 && f->write(bytes, length) != length) return -1;
  return at;
}

// owner holds the data of an in-memory source; empty for the cache file.
void recordStreamData(PdfStream* s, ObjectRef ref, IoStream* source, StreamDataRef owner, int64_t offset,
                      int64_t length) {
  // The record keeps only where its data lie, not the bytes: an offset into the cache file, or 0
  // in a memory stream of its own.
  s->dataOffset = offset;
  s->dataLength = length;
  s->objNum = ref.objNum;
  s->gen = ref.gen;
  s->decodedSizeHint = 0;
  s->plainData = 1;
  s->source = source;
  s->sourceOwner = std::move(owner);
  // The cast is exact because both callers have passed lengthFits.
  dictSetInt(&s->dict, "Length", static_cast<int32_t>(length));
}

bool lengthFits(int64_t length) { return length >= 0 && length <= INT32_MAX; }

}  // namespace

// Takes data over in every case: the block is freed on refusal, freed once written to the cache
// file, or handed to the memory stream. Callers must not touch it afterwards.
bool setStreamData(PdfDocument* doc, ObjectRef ref, PdfStream* s, uint8_t* data, int64_t length) {
  if (doc == nullptr || s == nullptr || !lengthFits(length)) {
    memFree(data);
    return false;
  }
  if (doc->cacheFile.file != nullptr) {
    int64_t at = appendToCacheFile(doc, data, length);
    memFree(data);
    if (at < 0) return false;
    recordStreamData(s, ref, &doc->cacheFile, {}, at, length);
    return true;
  }
  StreamDataRef m = newMemoryStreamForObject(doc, ref.objNum, ref.gen, data, length);
  // No memFree here, because newMemoryStreamForObject has already freed the block when it returns
  // an empty reference.
  if (!m) return false;
  // Fetched before m is moved: within one call the order in which arguments are evaluated is not
  // fixed, so m could already be empty.
  IoStream* source = m.stream();
  recordStreamData(s, ref, source, std::move(m), 0, length);
  return true;
}

bool setStreamDataCopy(PdfDocument* doc, ObjectRef ref, PdfStream* s, const uint8_t* bytes, int64_t length) {
  // Null bytes are accepted only with length 0.
  if (doc == nullptr || s == nullptr || !lengthFits(length) || (bytes == nullptr && length > 0)) return false;
  if (doc->cacheFile.file != nullptr) {
    // The cache file takes the caller's bytes directly, which spares the copy needed for a memory
    // stream.
    int64_t at = appendToCacheFile(doc, bytes, length);
    if (at < 0) return false;
    recordStreamData(s, ref, &doc->cacheFile, {}, at, length);
    return true;
  }
  // The extra byte holds a closing zero and keeps the request above zero for an empty stream.
  uint8_t* copy = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(length) + 1));
  if (copy == nullptr) return false;
  if (length > 0) memcpy(copy, bytes, static_cast<size_t>(length));
  copy[length] = 0;
  return setStreamData(doc, ref, s, copy, length);
}

namespace {

// A new stream value whose dictionary the caller fills.
PdfStream* makeStreamValue(PdfObject* value) {
  // Whatever value held is dropped first, so it stays empty when the allocation fails.
  clearValue(value);
  PdfStream* s = new (std::nothrow) PdfStream();
  if (s == nullptr) return nullptr;
  value->kind = KIND_STREAM;
  value->stream = s;
  return s;
}

// Deflates bytes into the stream record of ref (Filter FlateDecode).
bool placeDeflated(PdfDocument* doc, ObjectRef ref, PdfStream* s, const uint8_t* bytes, int64_t length) {
  int64_t packedLength = 0;
  uint8_t* packed = deflateBuffer(bytes, length, &packedLength);
  // Even empty input deflates to a few bytes, so null means failure and not an empty stream.
  if (packed == nullptr) return false;
  dictSetName(&s->dict, "Filter", "FlateDecode");
  return setStreamData(doc, ref, s, packed, packedLength);
}

// A stream object made by fill (which places the data); {0, 0} when the
// number, the record or the data could not be had.
template <typename Fill>
ObjectRef newStreamObject(PdfDocument* doc, Fill fill) {
  ObjectRef ref = takeNewObject(doc);
  if (ref.objNum == 0) return {0, 0};
  PdfValue value;
  PdfStream* s = makeStreamValue(value.get());
  // fill must finish before the store, which moves the value away. It receives ref because the
  // stream record keeps its object's number. A number taken before a failure stays used.
  if (s == nullptr || !fill(ref, s) || !storeNewObject(doc, ref, value.get())) {
    return {0, 0};
  }
  return ref;
}

// The counterpart of newStreamObject for plain dictionaries: fill gets an empty dictionary and
// returns false to abandon the object.
template <typename Fill>
ObjectRef newDictObject(PdfDocument* doc, Fill fill) {
  ObjectRef ref = takeNewObject(doc);
  if (ref.objNum == 0) return {0, 0};
  PdfValue value;
  PdfDict* d = setDictValue(value.get());
  if (d == nullptr || !fill(d) || !storeNewObject(doc, ref, value.get())) {
    return {0, 0};
  }
  return ref;
}

}  // namespace

ObjectRef newFlateStream(PdfDocument* doc, const uint8_t* bytes, int64_t length) {
  // Refused before a number is taken, so a bad length uses none up.
  if (length < 0) return {0, 0};
  return newStreamObject(doc, [&](ObjectRef ref, PdfStream* s) { return placeDeflated(doc, ref, s, bytes, length); });
}

// The bytes are stored as given and no Filter is set.
ObjectRef newRawStream(PdfDocument* doc, const uint8_t* bytes, int64_t length) {
  if (length < 0) return {0, 0};
  return newStreamObject(doc,
                         [&](ObjectRef ref, PdfStream* s) { return setStreamDataCopy(doc, ref, s, bytes, length); });
}

ObjectRef newOutlineItem(PdfDocument* doc, const uint16_t* title, ObjectRef parent, ObjectRef prev, ObjectRef next,
                         ObjectRef page, Fixed26 top) {
  // A reference with number 0 leaves its key out, as for the first or last item of a level. Only
  // the new item is written; the neighbours' and parent's own links are left to the caller.
  return newDictObject(doc, [&](PdfDict* d) {
    ByteString text;
    static const uint16_t kEmpty[1] = {0};
    utf16ToPdfString(&text, title ? title : kEmpty, true);
    bool ok = dictSetString(d, "Title", text.bytes ? text.bytes : reinterpret_cast<const uint8_t*>(""), text.length);
    clearByteString(&text);
    if (parent.objNum != 0) ok = ok && dictSetRef(d, "Parent", parent.objNum, parent.gen);
    if (prev.objNum != 0) ok = ok && dictSetRef(d, "Prev", prev.objNum, prev.gen);
    if (next.objNum != 0) ok = ok && dictSetRef(d, "Next", next.objNum, next.gen);
    PdfArray dest;
    // Builds the destination [page /FitH top]: the page fitted to the window's width, with top at
    // the upper edge.
    ok = ok && arrayAppendRef(&dest, page.objNum, page.gen) && arrayAppendName(&dest, "FitH") &&
         arrayAppendReal(&dest, top) && dictSetArray(d, "Dest", &dest);
    return ok;
  });
}

ObjectRef newGState(PdfDocument* doc) {
  return newDictObject(doc, [](PdfDict* d) { return dictSetName(d, "Type", "ExtGState"); });
}

ObjectRef newFormXObject(PdfDocument* doc, const FixedRect& box, const uint8_t* content, int64_t length,
                         ObjectRef resources) {
  if (length < 0) return {0, 0};
  return newStreamObject(doc, [&](ObjectRef ref, PdfStream* s) {
    PdfDict* d = &s->dict;
    bool ok = dictSetName(d, "Type", "XObject") && dictSetName(d, "Subtype", "Form") && dictSetRect(d, "BBox", &box);
    if (resources.objNum != 0) ok = ok && dictSetRef(d, "Resources", resources.objNum, resources.gen);
    // The data are placed last, so a failed dictionary entry costs no compression and leaves no
    // stream data behind.
    return ok && placeDeflated(doc, ref, s, content, length);
  });
}

FormXObject* newEmptyForm(PdfDocument* doc) {
  static const char kEmptyContent[] = "%empty\r\n";
  ObjectRef ref = takeNewObject(doc);
  if (ref.objNum == 0) return nullptr;
  // The form takes its number before its resources, and both are known before either is stored, so
  // the form's dictionary can refer to resources that do not exist yet.
  ObjectRef res = takeNewObject(doc);
  if (res.objNum == 0) return nullptr;
  PdfValue value;
  PdfStream* s = makeStreamValue(value.get());
  FixedRect zero = {0, 0, 0, 0};
  bool ok = s != nullptr && dictSetName(&s->dict, "Type", "XObject") && dictSetName(&s->dict, "Subtype", "Form") &&
            dictSetRect(&s->dict, "BBox", &zero) && dictSetRef(&s->dict, "Resources", res.objNum, res.gen) &&
            placeDeflated(doc, ref, s, reinterpret_cast<const uint8_t*>(kEmptyContent), sizeof kEmptyContent - 1);
  PdfValue resValue;
  ok = ok && setDictValue(resValue.get()) != nullptr && storeNewObject(doc, res, resValue.get());
  // The copy is made before the store, which moves value into the document; the FormXObject is
  // then bound to the copy.
  PdfValue copy;
  ok = ok && copyValue(copy.get(), value.get()) && storeNewObject(doc, ref, value.get());
  FormXObject* form = ok ? new (std::nothrow) FormXObject() : nullptr;
  // Null here means that an earlier step failed or the allocation did; in the latter case both
  // objects are already in the document. A form that is returned belongs to the caller.
  if (form != nullptr) {
    form->bind(doc, copy.get());
    form->load();
  }
  return form;
}

namespace {

// Loads the dictionary of ref, lets edit change it and stores it back under
// the same number and generation; nothing when it is no dictionary.
template <typename Edit>
void editDictObject(PdfDocument* doc, ObjectRef ref, Edit edit) {
  if (doc == nullptr || ref.objNum <= 0) return;
  // The edit works on a local value, so the document sees the change only through the store below.
  PdfValue value;
  doc->getIndirectObject(value.get(), ref.objNum, ref.gen);
  if (value->kind == KIND_DICT && value->dict != nullptr) {
    edit(value->dict);
    storeNewObject(doc, ref, value.get());
  }
}

// The product is formed in 64 bits because 255 * 2^26 overflows 32. For alpha 128 it gives
// 33686018, about 0.502.
Fixed26 alphaToFixed(int32_t alpha) {
  // alpha / 255 with 26 fraction bits, truncated: 255 gives exactly 1.0.
  return static_cast<Fixed26>(static_cast<int64_t>(alpha) * FIXED26_ONE / 255);
}

}  // namespace

void setGStateFillAlpha(PdfDocument* doc, ObjectRef ref, int32_t alpha) {
  // The two alpha keys differ only in case: ca is for filling and CA for stroking.
  editDictObject(doc, ref, [&](PdfDict* d) { dictSetReal(d, "ca", alphaToFixed(alpha)); });
}

void setGStateStrokeAlpha(PdfDocument* doc, ObjectRef ref, int32_t alpha) {
  editDictObject(doc, ref, [&](PdfDict* d) { dictSetReal(d, "CA", alphaToFixed(alpha)); });
}

void setGStateDash(PdfDocument* doc, ObjectRef ref, const float* dash, int32_t count, float phase) {
  // D is a pair of dash array and phase: lengths 3, 2 with phase 1 give [[3 2] 1]. Null dash or
  // count 0 gives an empty inner array, which PDF draws as a solid line.
  editDictObject(doc, ref, [&](PdfDict* d) {
    PdfArray lengths;
    for (int32_t i = 0; dash != nullptr && i < count; i++) arrayAppendReal(&lengths, fixedFromFloat(dash[i]));
    PdfArray pattern;
    if (arrayAppendArray(&pattern, &lengths) && arrayAppendReal(&pattern, fixedFromFloat(phase))) {
      dictSetArray(d, "D", &pattern);
    }
  });
}

void setGStateBlendMode(PdfDocument* doc, ObjectRef ref, int32_t mode) {
  editDictObject(doc, ref, [&](PdfDict* d) { dictSetName(d, "BM", blendModeName(mode)); });
}

bool initNewDocument(PdfDocument* doc) {
  if (doc == nullptr || doc->reader == nullptr) return false;
  IoStream* out = doc->reader;
  // The document's reader is also the output here, so it must be a writable stream. The header
  // goes out at once; the objects below are only stored in the document.
  if (!out->seek(SEEK_FROM_START, 0) || out->write(kNewFileHeader, 16) != 16 || out->flush() != 0) return false;
  doc->fileLength = 16;
  doc->firstSectionOffset = 0;
  // Restarting at 1 gives the Pages node number 1 and the catalog number 2. The fixed numbers in
  // the catalog's Pages entry and in doc->root rely on this, so no object may be taken in between.
  doc->nextObjectNumber = 1;
  PdfValue pages;
  PdfDict* p = setDictValue(pages.get());
  PdfArray kids;
  bool ok = p != nullptr && dictSetName(p, "Type", "Pages") && dictSetArray(p, "Kids", &kids) &&
            dictSetInt(p, "Count", 0) && storeNewObject(doc, takeNewObject(doc), pages.get());
  PdfValue catalog;
  PdfDict* c = setDictValue(catalog.get());
  // The leading ok skips the catalog when the Pages node failed; otherwise the catalog itself
  // would get number 1 and refer to itself.
  ok = ok && c != nullptr && dictSetName(c, "Type", "Catalog") && dictSetRef(c, "Pages", 1, 0) &&
       storeNewObject(doc, takeNewObject(doc), catalog.get());
  pages.reset();
  catalog.reset();
  if (!ok) return false;
  // root is set only after both objects are stored, so a failed call leaves it as it was.
  setRefValue(&doc->root, 2, 0);
  return true;
}

}  // namespace vex
