#include "document/copy/object_copy.h"

#include <cstring>
#include <utility>

#include "base/pdf_value.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "document/create/memory_stream_data.h"
#include "document/create/new_objects.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "security/security_handler.h"

namespace vex {

namespace {

// Direct containers nest at most this deep inside one object.
constexpr int32_t kMaxNesting = 512;

bool isDestinationType(const PdfObject* v) {
  if (v->kind != KIND_NAME || v->name == nullptr) return false;
  static const char* const kTypes[8] = {"XYZ", "Fit", "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV"};
  for (const char* t : kTypes) {
    if (!std::strcmp(v->name, t)) return true;
  }
  return false;
}

bool nameIs(const PdfDict* d, const char* key, const char* text) {
  const PdfObject* v = dictFind(d, key);
  return v != nullptr && v->kind == KIND_NAME && v->name != nullptr && !std::strcmp(v->name, text);
}

uint8_t* emptyBlock() {
  uint8_t* b = static_cast<uint8_t*>(memAlloc(1));
  if (b != nullptr) b[0] = 0;
  return b;
}

}  // namespace

// ---- Number map ----

bool ObjectNumberMap::init(int64_t count) {
  reset();
  if (count < 1) count = 1;
  if (count > INT32_MAX / 2) return false;
  numbers = static_cast<int32_t*>(memCalloc(static_cast<size_t>(count), sizeof(int32_t)));
  if (numbers == nullptr) return false;
  size = static_cast<int32_t>(count);
  return true;
}

void ObjectNumberMap::reset() {
  memFree(numbers);
  numbers = nullptr;
  size = 0;
}

int32_t* ObjectNumberMap::slot(int32_t n) {
  if (n < 0) return nullptr;
  if (n >= size) {
    const int64_t want = (static_cast<int64_t>(n) + 256) & ~int64_t(255);
    if (want > INT32_MAX / 2) return nullptr;
    void* grown = memRealloc(numbers, static_cast<size_t>(want) * sizeof(int32_t));
    if (grown == nullptr) return nullptr;
    numbers = static_cast<int32_t*>(grown);
    std::memset(numbers + size, 0, static_cast<size_t>(want - size) * sizeof(int32_t));
    size = static_cast<int32_t>(want);
  }
  return &numbers[n];
}

// ---- Stream data ----

uint8_t* readStreamForCopy(PdfDocument* src, const PdfStream* stream, int32_t* length) {
  *length = 0;
  if (stream == nullptr) return nullptr;
  if (stream->dataLength < 0) return emptyBlock();  // a scan found no data
  // The reader resolves a Length given by reference and measures the data
  // up to "endstream" when that Length is missing or wrong.
  int32_t n = 0;
  uint8_t* data = src->readRawStream(stream, &n);
  if (data == nullptr) {
    // No bytes where the data should be: an empty stream when the record
    // left the length to the reader, else a failure.
    if (stream->dataLength == 0 && stream->source != nullptr) return emptyBlock();
    return nullptr;
  }
  if (!stream->plainData && src->securityFilter[0] != 0 && src->security != nullptr && n > 0) {
    const int32_t room = src->security->outputLength(n);
    uint8_t* out = room >= 0 ? static_cast<uint8_t*>(memAlloc(static_cast<size_t>(room) + 1)) : nullptr;
    if (out == nullptr) {
      memFree(data);
      return nullptr;
    }
    int32_t outLength = 0;
    const bool ok = src->security->decryptStream(stream->objNum, stream->gen, &stream->dict, data, n, out, &outLength);
    memFree(data);
    // Without the key the data cannot be carried over: fail the copy rather
    // than write an empty stream in its place.
    if (!ok) {
      memFree(out);
      return nullptr;
    }
    data = out;
    n = outLength < 0 ? 0 : outLength > room ? room : outLength;
    data[n] = 0;
  }
  *length = n;
  return data;
}

// ---- Copier ----

ObjectCopier::ObjectCopier(PdfDocument* destination, PdfDocument* source, ObjectNumberMap* numberMap, CopyMode m)
    : dest(destination), src(source), map(numberMap), mode(m) {}

ObjectCopier::~ObjectCopier() = default;

void ObjectCopier::setPageReservations(GrowArray<int32_t>* list) { reservedList = list; }

int32_t ObjectCopier::takeNumber() { return dest->takeNewObjectNumber(); }

bool ObjectCopier::queue(int32_t objNum, int32_t gen, int32_t dstNum) {
  int32_t* s = map->slot(objNum);
  if (s == nullptr) return false;
  *s = dstNum;
  if (!pending.append(Pending{objNum, gen, dstNum})) {
    // The copy cannot be queued: its number gets a null object.
    PdfValue none;
    storeObjectMove(dest, dstNum, 0, none.get());
  }
  return true;
}

bool ObjectCopier::isPageObject(int32_t objNum, int32_t gen) {
  PdfValue v;
  src->getIndirectObject(v.get(), objNum, gen);
  const bool page = v->kind == KIND_DICT && (nameIs(v->dict, "Type", "Page") || nameIs(v->dict, "Type", "Pages"));
  return page;
}

int32_t ObjectCopier::reserve(int32_t objNum, int32_t gen) {
  if (objNum <= 0) return 0;
  // A number the source cannot hold names no object: the reference reads
  // as null.
  if (objNum >= src->xrefCount) src->loadAllPending();
  if (objNum >= src->xrefCount) return 0;
  const int32_t known = map->lookup(objNum);
  if (known != 0) return known;
  if (mode == COPY_CLONE && isPageObject(objNum, gen)) {
    // A clone shares the document's pages: a reference from a popup or a
    // reply to its page would otherwise copy the whole page tree.
    int32_t* s = map->slot(objNum);
    if (s == nullptr) return 0;
    *s = objNum;
    return objNum;
  }
  const int32_t num = takeNumber();
  if (num <= 0) return 0;
  if (!queue(objNum, gen, num)) {
    PdfValue none;
    storeObjectMove(dest, num, 0, none.get());
    return 0;
  }
  return num;
}

void ObjectCopier::reservePage(PdfObject* item) {
  const int32_t pageNum = item->objNum;
  int32_t num = pageNum > 0 ? map->lookup(pageNum) : 0;
  if (num == 0 && pageNum > 0 && pageNum < src->xrefCount) {
    int32_t* s = map->slot(pageNum);
    num = s != nullptr ? takeNumber() : 0;
    if (num > 0) {
      *s = num;
      // Out of memory, the reservation just goes unlisted.
      if (reservedList != nullptr) (void)reservedList->append(num);
    }
  }
  if (num > 0)
    setRefValue(item, num, 0);
  else
    clearValue(item);
}

bool ObjectCopier::rewriteItem(PdfObject* item, bool strict, int32_t depth) {
  switch (item->kind) {
    case KIND_ARRAY:
      return item->array == nullptr || rewriteArrayAt(item->array, strict, depth + 1);
    case KIND_DICT:
      return item->dict == nullptr || rewriteDictAt(item->dict, strict, depth + 1);
    case KIND_REF: {
      if (item->objNum == 0) {
        if (strict) return false;
        clearValue(item);
        return true;
      }
      const int32_t num = reserve(item->objNum, item->gen);
      if (num > 0)
        setRefValue(item, num, 0);
      else
        clearValue(item);
      return true;
    }
    default:
      return true;
  }
}

bool ObjectCopier::rewriteDictAt(PdfDict* dict, bool strict, int32_t depth) {
  if (depth > kMaxNesting) return !strict;
  for (int32_t i = 0; i < dict->count; ++i) {
    if (!rewriteItem(&dict->entries[i]->value, strict, depth)) return false;
  }
  return true;
}

bool ObjectCopier::rewriteArrayAt(PdfArray* array, bool strict, int32_t depth) {
  if (depth > kMaxNesting) return !strict;
  int32_t start = 0;
  if (mode == COPY_IMPORT && array->count >= 2 && array->items[0].kind == KIND_REF &&
      isDestinationType(&array->items[1])) {
    // A destination: its page is not copied with it. The page gets a
    // reserved number, which its own import will use.
    reservePage(&array->items[0]);
    start = 1;
  }
  for (int32_t i = start; i < array->count; ++i) {
    if (!rewriteItem(&array->items[i], strict, depth)) return false;
  }
  return true;
}

bool ObjectCopier::rewriteDict(PdfDict* dict, bool strict) { return dict == nullptr || rewriteDictAt(dict, strict, 0); }

bool ObjectCopier::rewriteArray(PdfArray* array, bool strict) {
  return array == nullptr || rewriteArrayAt(array, strict, 0);
}

bool ObjectCopier::copyStreamData(PdfObject* value, int32_t dstNum) {
  PdfStream* s = value->stream;
  int32_t length = 0;
  uint8_t* data = readStreamForCopy(src, s, &length);
  if (data == nullptr) return false;
  if (!rewriteDict(&s->dict, true)) {
    memFree(data);
    return false;
  }
  if (mode == COPY_IMPORT) return setStreamData(dest, ObjectRef{dstNum, 0}, s, data, length);
  StreamDataRef source = newMemoryStreamForObject(dest, dstNum, 0, data, length);
  if (!source) return false;
  s->dataOffset = 0;
  s->dataLength = length;
  s->decodedSizeHint = 0;
  s->plainData = 1;
  s->objNum = dstNum;
  s->gen = 0;
  s->source = source.stream();
  s->sourceOwner = std::move(source);
  return dictSetInt(&s->dict, "Length", length);
}

bool ObjectCopier::copyOne(const Pending& p) {
  PdfValue v;
  src->getIndirectObject(v.get(), p.objNum, p.gen);
  bool ok = true;
  if (v->kind == KIND_STREAM && v->stream != nullptr)
    ok = copyStreamData(v.get(), p.dstNum);
  else if (v->kind == KIND_DICT)
    ok = rewriteDict(v->dict, true);
  else if (v->kind == KIND_ARRAY)
    ok = rewriteArray(v->array, true);
  if (!ok) v.reset();
  storeObjectMove(dest, p.dstNum, 0, v.get());
  return ok;
}

bool ObjectCopier::drain(int32_t watchNum) {
  bool watchOk = true;
  // The list is a stack: the latest reservation is copied first.
  while (!pending.empty()) {
    const Pending p = pending.back();
    pending.popBack();
    const bool ok = copyOne(p);
    if (p.dstNum == watchNum && !ok) watchOk = false;
  }
  return watchOk;
}

}  // namespace vex
