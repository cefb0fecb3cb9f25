// The indirect-object loader: finds an object's cross-reference entry (loading
// pending sections on demand), takes changed objects from the changed table,
// members of object streams from a cache of parsed object streams, and
// otherwise parses the object at its file offset, checking the header and
// remembering a corrected offset.
#include "document/file/object_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/mem.h"
#include "base/mem_block.h"
#include "base/pdf_value.h"
#include "base/object_parser.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/file/xref_repair.h"
#include "document/file/scan_window.h"
#include "filters/stream_filter.h"
#include "security/security_handler.h"

namespace vex {

namespace {

constexpr int32_t kMaxObjStreamBytes = 0x8000000;
constexpr int64_t kHeaderSearchBytes = 0x10000;

// Keeps the nesting of loads bounded: a chain that comes back to itself ends
// with a null result.
struct LoadDepth {
  PdfDocument* doc;
  bool ok;
  explicit LoadDepth(PdfDocument* d) : doc(d), ok(d->loadDepth < PdfDocument::kMaxLoadDepth) {
    if (ok) d->loadDepth++;
  }
  ~LoadDepth() {
    if (ok) doc->loadDepth--;
  }
};

bool encrypted(const PdfDocument* doc) { return doc->securityFilter[0] != 0 && doc->security; }

// Strings of object objNum are decrypted while parsing, except in the
// Encrypt dictionary itself (its O and U strings are stored as they are).
bool decryptsObject(const PdfDocument* doc, int32_t objNum) {
  return encrypted(doc) && !(doc->encrypt.kind == KIND_REF && doc->encrypt.objNum == objNum);
}

// A cross-reference stream's strings (its ID) are never encrypted: an object
// that turned out to be one is parsed again without decryption.
bool isXrefStream(const PdfObject* v) {
  if (v->kind != KIND_STREAM || !v->stream) return false;
  const PdfObject* t = dictFind(&v->stream->dict, "Type");
  return t && t->kind == KIND_NAME && t->name && strcmp(t->name, "XRef") == 0;
}

// Parses the object at the window, decrypting its strings where they are
// encrypted.
void parseLoadedObject(PdfDocument* doc, PdfObject* result, ParseBuffer* w, int32_t objNum, int32_t gen) {
  DecryptContext ctx = {objNum, gen, doc->security};
  bool decrypt = decryptsObject(doc, objNum);
  int64_t at = w->offset();
  parseObject(result, w, decrypt ? &ctx : nullptr);
  if (decrypt && isXrefStream(result) && w->innerStream()) {
    StreamInput again(w->innerStream(), at);
    parseObject(result, &again, nullptr);
  }
}

// An integer, a rounded real, or a reference loaded and taken the same way;
// 0 for anything else.
int64_t integerEntry(PdfDocument* doc, const PdfDict* dict, const char* key) {
  const PdfObject* v = dictFind(dict, key);
  if (!v) return 0;
  PdfValue tmp;
  resolveInto(doc, tmp.get(), v);
  int64_t n = tmp->kind == KIND_INT ? tmp->intValue : tmp->kind == KIND_REAL ? fixedRound(tmp->real) : 0;
  return n;
}

int32_t findObjStream(const PdfDocument* doc, int64_t key, int32_t* low) {
  int32_t lo = 0, hi = doc->objStreams.size() - 1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) >> 1;
    if (doc->objStreams[mid].key == key) return mid;
    if (key < doc->objStreams[mid].key) hi = mid - 1;
    else lo = mid + 1;
  }
  *low = lo;
  return -1;
}

// The offsets of the members, read from the pairs before First; -1 where a
// pair is missing or its offset lies outside the data.
void memberOffsets(const uint8_t* data, int64_t first, int64_t length, int64_t n, int64_t* offsets,
                   int32_t* numbers) {
  MemoryInput pairs(data, first);
  for (int64_t i = 0; i < n; i++) {
    PdfValue num, off;
    parseObject(num.get(), &pairs, nullptr);
    parseObject(off.get(), &pairs, nullptr);
    bool ok = num->kind == KIND_INT && off->kind == KIND_INT && off->intValue >= 0 && first + off->intValue < length;
    offsets[i] = ok ? first + off->intValue : -1;
    numbers[i] = ok ? num->intValue : -1;
  }
}

// Parses the members of a decoded object stream into a new value block.
// Member i is parsed where its pair before First puts it; members follow
// each other in most files, so the window only moves when they do not.
PdfObject* parseMembers(const uint8_t* data, int32_t length, int64_t first, int64_t n, int32_t* count,
                        int32_t** numbers) {
  *count = 0;
  *numbers = nullptr;
  // Every member takes at least one byte: a larger N only adds null members.
  if (n <= 0 || first < 0 || first >= length) return nullptr;
  if (n > length) n = length;
  MemBlock<PdfObject> values;
  MemBlock<int64_t> offsets;
  MemBlock<int32_t> nums;
  const size_t members = static_cast<size_t>(n);
  if (!values.allocateZeroed(members) || !offsets.allocate(members) || !nums.allocate(members)) return nullptr;
  memberOffsets(data, first, length, n, offsets.get(), nums.get());
  auto in = std::make_unique<MemoryInput>(data + first, length - first);
  int64_t base = first;  // data offset of the window's source
  for (int64_t i = 0; i < n; i++) {
    // Comments between members (as in QDF files) are white space.
    const uint8_t* c = skipWhitespaceAndComments(in.get());
    while (c && *c == '%') c = skipWhitespaceAndComments(in.get());
    if (offsets[i] >= 0 && base + in->offset() != offsets[i]) {
      in = std::make_unique<MemoryInput>(data + offsets[i], length - offsets[i]);
      base = offsets[i];
      c = skipWhitespaceAndComments(in.get());
      while (c && *c == '%') c = skipWhitespaceAndComments(in.get());
    }
    parseObject(&values[i], in.get(), nullptr);
    while (values[i].kind == KIND_KEYWORD && in->more()) parseObject(&values[i], in.get(), nullptr);
    if (values[i].kind == KIND_KEYWORD) clearValue(&values[i]);
  }
  *count = static_cast<int32_t>(n);
  *numbers = nums.release();
  return values.release();
}

}  // namespace

bool parseObjectHeader(ParseBuffer* w, int32_t objNum, int mode, int64_t maxBytes) {
  if (mode == 1) {
    if (!windowSkipWhile(w, [](uint8_t c) { return !isDecimalDigit(c); })) return false;
    for (;;) {
      windowEnsure(w, 32);
      int32_t start = w->position;
      int64_t v = 0;
      int32_t i = start;
      while (i < w->length && isDecimalDigit(w->buffer[i]) && v <= INT32_MAX) {
        v = v * 10 + (w->buffer[i] - '0');
        i++;
      }
      if (v == objNum && (i >= w->length || !isDecimalDigit(w->buffer[i])) &&
          matchObjectHeader(w->buffer + start, w->length - start)) {
        return true;
      }
      // The rest of the run (digits and NUL bytes), then up to the next digit.
      if (!windowSkipWhile(w, [](uint8_t c) { return c == 0 || isDecimalDigit(c); })) return false;
      if (!windowSkipWhile(w, [](uint8_t c) { return !isDecimalDigit(c); })) return false;
    }
  }
  char text[16];
  int32_t len = snprintf(text, sizeof(text), "%d", objNum);
  const int64_t stop = w->offset() > INT64_MAX - maxBytes ? INT64_MAX : w->offset() + maxBytes;
  uint8_t before = 0;  // the byte before the position
  for (;;) {
    int32_t avail = windowEnsure(w, 32);
    if (avail < len + 2 || w->offset() > stop) return false;
    const uint8_t* p = w->buffer + w->position;
    // A match inside a longer number is not the wanted object, nor is one
    // that is no header (a reference "N 0 R" to it, a number in a stream).
    if (!isDecimalDigit(before) && memcmp(p, text, static_cast<size_t>(len)) == 0 && isPdfWhite(p[len]) &&
        isDecimalDigit(p[len + 1]) && matchObjectHeader(p, avail) != 0) {
      return true;
    }
    before = *p;
    w->position++;
  }
}

ObjStreamRecord* loadObjectStream(PdfDocument* doc, int64_t key, int32_t container) {
  int32_t low = 0;
  int32_t found = findObjStream(doc, key, &low);
  if (found >= 0) return &doc->objStreams[found];
  LoadDepth depth(doc);
  if (!depth.ok) return nullptr;

  PdfValue value;
  if (key >= 0 && key < doc->fileLength && doc->reader) {
    StreamInput w(doc->reader, key);
    DecryptContext ctx = {container, 0, doc->security};
    parseObject(value.get(), &w, decryptsObject(doc, container) ? &ctx : nullptr);
  }
  if (value->kind != KIND_STREAM || !value->stream) {
    // The offset may be wrong: load the container by number, which finds and
    // remembers its header.
    doc->getIndirectObject(value.get(), container, 0);
    if (value->kind != KIND_STREAM || !value->stream) return nullptr;
  }
  const PdfDict* dict = &value->stream->dict;
  int64_t first = integerEntry(doc, dict, "First");
  int64_t n = integerEntry(doc, dict, "N");
  // Object streams can be large: drained in doubling steps, within the
  // decode limits.
  int32_t length = 0;
  uint8_t* decoded = nullptr;
  // Without a reader there is no record; data that passes the limits (or
  // memory) leaves a record without members, so it is not decoded again for
  // every object asked for.
  const Status decodedStatus = doc->decodeStream(value->stream, kMaxObjStreamBytes, &decoded, &length);
  MemBlock<uint8_t> data(decoded);
  if (decodedStatus == Status::failed) return nullptr;
  value.reset();

  ObjStreamRecord record = {key, static_cast<int32_t>(first < INT32_MIN ? 0 : first > INT32_MAX ? 0 : first),
                            nullptr, 0, nullptr, nullptr};
  if (data) {
    record.values = parseMembers(data.get(), length, first, n, &record.count, &record.numbers);
    data.reset();
  }
  if (record.numbers) {
    record.byNumber = static_cast<int64_t*>(memAlloc(static_cast<size_t>(record.count) * sizeof(int64_t)));
    if (record.byNumber) {
      for (int32_t i = 0; i < record.count; i++) {
        record.byNumber[i] = (static_cast<int64_t>(record.numbers[i]) << 32) | static_cast<uint32_t>(i);
      }
      std::sort(record.byNumber, record.byNumber + record.count);
    }
  }

  // Nested loads may have grown the cache: search again.
  found = findObjStream(doc, key, &low);
  if (found >= 0) {
    releaseObjStreamRecord(&record);
    return &doc->objStreams[found];
  }
  if (!doc->objStreams.insertAt(low, ObjStreamRecord(record))) {
    releaseObjStreamRecord(&record);
    return nullptr;
  }
  return &doc->objStreams[low];
}

void releaseObjStreamRecord(ObjStreamRecord* r) {
  for (int32_t k = 0; k < r->count; k++) clearValue(&r->values[k]);
  memFree(r->values);
  memFree(r->numbers);
  memFree(r->byNumber);
  r->values = nullptr;
  r->numbers = nullptr;
  r->byNumber = nullptr;
  r->count = 0;
}

// Reads the object at the offset of an entry of type 1, 4 or 5. False when
// a provisional entry turned out wrong and the load must start over.
static bool readAtOffset(PdfDocument* doc, PdfObject* result, int32_t objNum, int32_t gen) {
  XrefEntry entry = doc->xref[objNum];
  int64_t offset = entry.first;
  bool provisional = entry.type == XREF_PROVISIONAL;
  auto dropProvisional = [&]() {
    doc->xref[objNum] = {XREF_UNKNOWN, 0, 0};
    return false;
  };
  // The table points where the object is not: the last definition a scan
  // of the file finds stands in, as other readers find it.
  auto fromScan = [&]() {
    const int64_t found = scannedObjectOffset(doc, objNum);
    if (found >= 0 && found != offset) {
      StreamInput again(doc->reader, found);
      parseLoadedObject(doc, result, &again, objNum, gen);
      XrefEntry& e = doc->xref[objNum];
      if (!isRepairedEntry(e)) doc->repairedCount++;
      e = {XREF_CHANGED, found, -1};
    }
    return true;
  };
  if (!doc->reader) return provisional ? dropProvisional() : true;
  if (offset < 0 || offset >= doc->fileLength) return provisional ? dropProvisional() : fromScan();
  // The first byte tells whether the object may start a little before the
  // recorded offset.
  uint8_t firstByte = 0;
  if (!doc->reader->seek(SEEK_FROM_START, offset) || doc->reader->read(&firstByte, 1) != 1) {
    return provisional ? dropProvisional() : fromScan();
  }
  int64_t start = offset;
  if (!isDecimalDigit(firstByte)) {
    if (provisional) return dropProvisional();
    start = offset > 16 ? offset - 16 : 0;
  }
  StreamInput window(doc->reader, start);
  ParseBuffer* w = &window;
  int mode = static_cast<int>((doc->flags & DOC_FLAG_LAST_MASK) >> 3);
  // Tables put objects in file order, so a table's wrong offset is looked
  // past to the end; other offsets only a little way, then the scan of all
  // headers (made once) answers, which keeps many wrong offsets linear.
  if (!parseObjectHeader(w, objNum, mode, mode == 1 ? INT64_MAX : kHeaderSearchBytes)) {
    return provisional ? dropProvisional() : fromScan();
  }

  int64_t at = w->offset();
  parseLoadedObject(doc, result, w, objNum, gen);
  if (at > offset + 8 && mode == 1) {
    // A classic table pointed before this object: the last definition of the
    // number further on wins.
    while (parseObjectHeader(w, objNum, mode)) {
      at = w->offset();
      parseLoadedObject(doc, result, w, objNum, gen);
    }
  }
  if (provisional && result->kind == KIND_REF && result->objNum == objNum) {
    clearValue(result);
    return dropProvisional();
  }
  if (at != 0 && at != offset) {
    XrefEntry& e = doc->xref[objNum];
    if (!isRepairedEntry(e)) doc->repairedCount++;
    e = {XREF_CHANGED, at, -1};
  }
  return true;
}

void PdfDocument::getIndirectObject(PdfObject* result, int32_t objNum, int32_t gen) {
  clearValue(result);
  if (objNum < 1) return;
  LoadDepth depth(this);
  if (!depth.ok) return;
  for (int attempt = 0; attempt < 2; attempt++) {
    while (objNum >= xrefCount) {
      if (isOk(loadNextPending())) continue;
      // A rebuilt table knows only the objects outside object streams.
      if (objStreamsIndexed || rebuildCount == 0) return;
      indexObjectStreams(this);
    }
    while (xref[objNum].type == XREF_UNKNOWN && pendingCount > 0) {
      if (!isOk(loadNextPending())) break;
    }
    if (xref[objNum].type == XREF_UNKNOWN && pendingCount == 0 && rebuildCount > 0) indexObjectStreams(this);
    XrefEntry e = xref[objNum];
    if (isChangedEntry(e)) {
      if (e.first >= 0 && e.first < changed.size()) copyValue(result, &changed[static_cast<int32_t>(e.first)].value);
    } else if (isRepairedEntry(e)) {
      if (reader && e.first >= 0 && e.first < fileLength) {
        StreamInput w(reader, e.first);
        parseLoadedObject(this, result, &w, objNum, gen);
      }
    } else if (e.type == XREF_COMPRESSED) {
      int64_t container = e.first;
      int32_t index = e.second;
      while (container >= xrefCount && pendingCount > 0) {
        if (!isOk(loadNextPending())) break;
      }
      if (container < 1 || container >= xrefCount) return;
      while (xref[container].type == XREF_UNKNOWN && pendingCount > 0) {
        if (!isOk(loadNextPending())) break;
      }
      const XrefEntry& c = xref[container];
      // Only an entry read from the file can hold an object stream.
      bool usable = c.type == XREF_IN_USE || c.type == XREF_BEYOND || c.type == XREF_PROVISIONAL ||
                    isRepairedEntry(c);
      if (!usable) return;
      ObjStreamRecord* r = loadObjectStream(this, c.first, static_cast<int32_t>(container));
      if (r && r->numbers && r->byNumber && (index < 0 || index >= r->count || r->numbers[index] != objNum)) {
        // The index does not name this object: the pairs before First do.
        const int64_t* begin = r->byNumber;
        const int64_t* end = begin + r->count;
        const int64_t* at = std::lower_bound(begin, end, static_cast<int64_t>(objNum) << 32);
        if (at != end && (*at >> 32) == objNum) index = static_cast<int32_t>(*at & 0xFFFFFFFF);
      }
      if (r && index >= 0 && index < r->count) copyValue(result, &r->values[index]);
    } else if (e.type == XREF_IN_USE || e.type == XREF_BEYOND || e.type == XREF_PROVISIONAL) {
      if (!readAtOffset(this, result, objNum, gen)) {
        clearValue(result);
        continue;  // a provisional offset was wrong: look the object up again
      }
    }
    break;
  }
  if (result->kind == KIND_REF) {
    int32_t n = result->objNum, g = result->gen;
    getIndirectObject(result, n, g);
  } else if (result->kind == KIND_KEYWORD) {
    clearValue(result);  // an empty body ("N G obj endobj") is the null object
  }
}

}  // namespace vex
