// Cross-reference sections: classic "xref" tables with their trailers and
// cross-reference streams. Loading a section fills only the entries that are
// still unknown, takes the trailer keys that are still unset, and pushes the
// sections it names (Prev, XRefStm) on the pending stack, so the section
// loaded first wins for every object.
#include "document/file/xref_sections.h"

#include <memory>
#include <cstring>

#include "base/pdf_value.h"
#include "base/mem.h"
#include "base/object_parser.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/file/scan_window.h"
#include "filters/stream_filter.h"

namespace vex {

namespace {

// Rounds a Fixed26 real to the nearest integer, halves upward.
int64_t roundReal(Fixed26 v) { return fixedRound(v); }

// An integer, or a real without fractional part; -1 for anything else.
int64_t sectionOffsetValue(const PdfObject* v) {
  if (!v) return -1;
  if (v->kind == KIND_INT) return v->intValue >= 0 ? v->intValue : -1;
  if (v->kind == KIND_REAL) {
    if ((v->real & (FIXED26_ONE - 1)) != 0) return -1;
    int64_t n = v->real >> 26;
    return n >= 0 ? n : -1;
  }
  return -1;
}

// The security handler is set aside while a section loads, so that nothing
// read for it is decrypted; it is back on every return.
struct HandlerAside {
  PdfDocument* doc;
  SecurityHandler* saved;
  explicit HandlerAside(PdfDocument* d) : doc(d), saved(d->security) { d->security = nullptr; }
  ~HandlerAside() { doc->security = saved; }
};

// Reads exactly need bytes from the reader into a growing buffer. Returns the
// buffer (memFree it) and sets *got; null when memory ran out.
uint8_t* readExactly(StreamFilter* reader, int64_t need, int64_t* got) {
  *got = 0;
  int64_t cap = need < 65536 ? need : 65536;
  if (cap < 1) cap = 1;
  uint8_t* buf = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(cap)));
  if (!buf) return nullptr;
  while (*got < need) {
    if (*got == cap) {
      int64_t grown = cap * 2 < need ? cap * 2 : need;
      uint8_t* b = static_cast<uint8_t*>(memRealloc(buf, static_cast<size_t>(grown)));
      if (!b) {
        memFree(buf);
        *got = 0;
        return nullptr;
      }
      buf = b;
      cap = grown;
    }
    int64_t want = cap - *got;
    if (want > 0x100000) want = 0x100000;
    int32_t n = reader->read(buf + *got, static_cast<int32_t>(want));
    if (n <= 0) break;
    *got += n;
  }
  return buf;
}

uint64_t bigEndianField(const uint8_t* p, int32_t width) {
  uint64_t v = 0;
  for (int32_t i = 0; i < width; i++) v = (v << 8) | p[i];
  return v;
}

// Stores one decoded cross-reference stream row for object num.
void storeStreamRow(PdfDocument* doc, int64_t num, uint64_t type, uint64_t f2, uint64_t f3, bool beyond) {
  if (num < 0 || num >= doc->xrefCount) return;  // beyond the table: not stored
  XrefEntry& e = doc->xref[num];
  if (e.type != XREF_UNKNOWN && e.type != XREF_PROVISIONAL) return;
  if (type > 2) return;  // such rows stand for the null object
  if (f2 > static_cast<uint64_t>(INT64_MAX)) return;
  if (type == XREF_COMPRESSED && (f2 < 1 || f2 > INT32_MAX || f3 > INT32_MAX)) return;
  int32_t second = f3 > INT32_MAX ? INT32_MAX : static_cast<int32_t>(f3);
  int32_t t = static_cast<int32_t>(type);
  if (t == XREF_IN_USE && beyond) t = XREF_BEYOND;
  e = {t, static_cast<int64_t>(f2), second};
}

}  // namespace

void readTrailerKeys(PdfDocument* doc, const PdfDict* dict) {
  if (!dict) return;
  struct Key {
    const char* name;
    PdfObject* slot;
  } keys[] = {{"ID", &doc->id}, {"Info", &doc->info}, {"Root", &doc->root}, {"Encrypt", &doc->encrypt}};
  for (const Key& k : keys) {
    if (k.slot->kind != KIND_NULL) continue;
    const PdfObject* v = dictFind(dict, k.name);
    if (v) copyValue(k.slot, v);
  }
}

bool readXrefRows(PdfDocument* doc, ParseBuffer* w, int64_t first, int64_t count, bool beyond) {
  if (count < 1) return true;
  int64_t slot = first;
  for (int64_t row = 0; row < count; row++) {
    int32_t avail = windowEnsure(w, 20);
    if (avail <= 0) return false;
    const uint8_t* p = w->buffer + w->position;
    int64_t offset = 0;
    int64_t gen = 0;
    uint8_t type;
    if (avail >= 18 && isPdfWhite(p[10]) && isPdfWhite(p[16]) && (p[17] == 'n' || p[17] == 'f')) {
      for (int i = 0; i < 10; i++) offset = offset * 10 + (p[i] - '0');
      for (int i = 11; i < 16; i++) gen = gen * 10 + (p[i] - '0');
      w->position += 17;
      type = p[17];
    } else {
      offset = windowReadDecimal(w);
      if (!windowSkipWhile(w, isPdfWhite)) return false;
      gen = windowReadDecimal(w);
      if (!windowSkipWhile(w, isPdfWhite)) return false;
      type = windowByte(w);
      // No row here (the trailer, or bytes that are no row at all).
      if (offset == 0 && gen == 0 && type != 'f' && type != 'n') return false;
    }
    if (type == 'f' && gen == 65535 && first == 1 && row == 0) {
      // The head of the free list of object 0, written under first number 1.
    } else {
      if (type != 'f' && slot >= 0 && slot < doc->xrefCount && doc->xref[slot].type == XREF_UNKNOWN &&
          gen >= 0 && gen <= INT32_MAX) {
        doc->xref[slot] = {beyond ? XREF_BEYOND : XREF_IN_USE, offset, static_cast<int32_t>(gen)};
      }
      slot++;
    }
    w->position++;  // the type byte
    if (!windowSkipWhiteAndNul(w)) return row + 1 == count;
  }
  return true;
}

Status readXrefTable(PdfDocument* doc, ParseBuffer* w, int64_t* prev, int64_t* xrefStm) {
  *prev = -1;
  *xrefStm = -1;
  int64_t keywordAt = w->offset();
  bool beyond = doc->linearizedLength != 0 && doc->linearizedLength < keywordAt;
  w->advance(4);
  if (!windowSkipWhiteAndNul(w)) return Status::damaged;
  if (!windowSkipWhile(w, [](uint8_t c) { return !isDecimalDigit(c); })) return Status::damaged;

  int64_t end = 0;
  for (;;) {
    int64_t first = windowReadDecimal(w);
    if (!windowSkipWhile(w, isPdfWhite)) return Status::damaged;
    int64_t count = windowReadDecimal(w);
    if (!windowSkipWhile(w, isPdfWhite)) return Status::damaged;
    if (first < 0 || count < 0) return Status::damaged;
    end = first + count;  // both below 2^62: no overflow
    if (end > doc->xrefCount) {
      int64_t want = end < doc->xrefCountLimit() ? end : doc->xrefCountLimit();
      if (want > doc->xrefCount && isOk(doc->growXref(want))) doc->nextObjectNumber = static_cast<int32_t>(doc->xrefCount);
    }
    // A subsection with fewer rows than it counts has lost some: its rows
    // cannot be trusted to stand for the numbers they are read for.
    if (!readXrefRows(doc, w, first, count, beyond)) return Status::damaged;
    if (!windowSkipWhiteAndNul(w)) return Status::ok;
    if (!isDecimalDigit(windowByte(w))) break;
  }

  if (!windowSkipWhiteAndNul(w)) return Status::ok;
  if (!windowMatches(w, "trailer", 7)) return Status::ok;
  w->advance(7);
  const uint8_t* c = skipWhitespaceAndComments(w);
  while (c && *c == '%') c = skipWhitespaceAndComments(w);
  PdfValue trailer;
  parseObject(trailer.get(), w, nullptr);
  PdfDict empty;
  const PdfDict* dict = trailer->kind == KIND_DICT && trailer->dict ? trailer->dict : &empty;

  int64_t size = 0;
  PdfValue sizeValue;
  if (const PdfObject* s = dictFind(dict, "Size")) resolveInto(doc, sizeValue.get(), s);
  if (sizeValue->kind == KIND_INT) size = sizeValue->intValue;
  else if (sizeValue->kind == KIND_REAL) size = roundReal(sizeValue->real);
  sizeValue.reset();

  // A table that ends past the Size it names is not this file's.
  if (end >= 2 && end > size + 1) return Status::damaged;
  readTrailerKeys(doc, dict);
  *prev = sectionOffsetValue(dictFind(dict, "Prev"));
  *xrefStm = sectionOffsetValue(dictFind(dict, "XRefStm"));
  return Status::ok;
}

Status readXrefStream(PdfDocument* doc, const PdfObject* value, int64_t offset, StreamFilter* reader,
                      int64_t* prev) {
  *prev = -1;
  if (!reader || value->kind != KIND_STREAM || !value->stream) return Status::damaged;
  bool beyond = doc->linearizedLength != 0 && static_cast<uint64_t>(doc->linearizedLength) < static_cast<uint64_t>(offset);
  const PdfDict* dict = &value->stream->dict;
  if (dict->count == 0) return Status::damaged;

  int32_t width[3] = {1, 2, 1};
  if (const PdfObject* wv = dictFind(dict, "W"); wv && wv->kind == KIND_ARRAY && wv->array) {
    if (wv->array->count < 3) return Status::damaged;
    for (int i = 0; i < 3; i++) {
      const PdfObject& item = wv->array->items[i];
      int64_t v = item.kind == KIND_INT ? item.intValue : item.kind == KIND_REAL ? roundReal(item.real) : -1;
      if (v < 0 || v > 8) return Status::damaged;  // widths are 0 to 8 bytes
      width[i] = static_cast<int32_t>(v);
    }
  }
  int32_t rowSize = width[0] + width[1] + width[2];
  if (rowSize == 0) return Status::damaged;

  const PdfObject* sv = dictFind(dict, "Size");
  if (!sv || sv->kind != KIND_INT || sv->intValue <= 0) return Status::damaged;
  int64_t size = sv->intValue;
  if (doc->xrefCount < size) {
    int64_t want = size < doc->xrefCountLimit() ? size : doc->xrefCountLimit();
    if (want > doc->xrefCount && isOk(doc->growXref(want))) doc->nextObjectNumber = static_cast<int32_t>(doc->xrefCount);
  }
  if (doc->xref.empty()) return Status::damaged;

  // Pairs {first object number, row count}; without Index one pair {0, Size}.
  int64_t pairsBuf[2] = {0, size};
  const int64_t* pairs = pairsBuf;
  int32_t pairCount = 1;
  int64_t* indexPairs = nullptr;
  if (const PdfObject* iv = dictFind(dict, "Index"); iv && iv->kind == KIND_ARRAY && iv->array) {
    pairCount = iv->array->count / 2;
    indexPairs = static_cast<int64_t*>(memCalloc(static_cast<size_t>(pairCount) + 1, 2 * sizeof(int64_t)));
    if (!indexPairs) return Status::noMemory;
    for (int32_t i = 0; i < pairCount * 2; i++) {
      const PdfObject& item = iv->array->items[i];
      indexPairs[i] = item.kind == KIND_INT ? item.intValue : item.kind == KIND_REAL ? roundReal(item.real) : 0;
    }
    pairs = indexPairs;
  }

  for (int32_t p = 0; p < pairCount; p++) {
    int64_t first = pairs[2 * p];
    int64_t count = pairs[2 * p + 1];
    if (first < 0 || count < 0) break;  // a negative pair ends the rows
    if (count == 0) continue;
    // Rows past the table cannot be stored; read no more than the table holds.
    if (count > doc->xrefCountLimit()) break;
    int64_t need = count * rowSize;
    int64_t got = 0;
    uint8_t* rows = readExactly(reader, need, &got);
    if (!rows) break;
    if (got == need) {
      for (int64_t r = 0; r < count; r++) {
        const uint8_t* row = rows + r * rowSize;
        uint64_t type = width[0] ? bigEndianField(row, width[0]) : 1;
        uint64_t f2 = bigEndianField(row + width[0], width[1]);
        uint64_t f3 = bigEndianField(row + width[0] + width[1], width[2]);
        storeStreamRow(doc, first + r, type, f2, f3, beyond);
      }
    }
    memFree(rows);
    if (got != need) break;  // a short read ends the rows
  }
  memFree(indexPairs);

  readTrailerKeys(doc, dict);
  *prev = sectionOffsetValue(dictFind(dict, "Prev"));
  if (doc->nextObjectNumber < doc->xrefCount) doc->nextObjectNumber = static_cast<int32_t>(doc->xrefCount);
  return Status::ok;
}

Status PdfDocument::loadSection(int64_t offset) {
  if (offset <= 0) return Status::damaged;
  if (sectionSeen(offset)) return Status::ok;  // a chain that comes back ends here
  VEX_TRY(markSectionSeen(offset));
  // The first section that loads is where an update's Prev points: never a
  // startxref value that leads nowhere.
  const bool first = firstSectionOffset == 0;
  const Status loaded = loadSectionAt(offset);
  if (first && isOk(loaded) && firstSectionOffset == 0) firstSectionOffset = offset;
  return loaded;
}

Status PdfDocument::loadSectionAt(int64_t offset) {
  if (!reader || offset >= fileLength) return Status::damaged;
  HandlerAside aside(this);

  StreamInput w(reader, offset);
  if (!windowSkipWhiteAndNul(&w)) return Status::damaged;

  if (!windowMatches(&w, "xref", 4)) {
    if ((flags & DOC_FLAG_FIRST_MASK) == 0) flags |= DOC_FLAG_FIRST_STREAM;
    int64_t at = w.offset();
    PdfValue value;
    parseObject(value.get(), &w, nullptr);
    if (value->kind != KIND_STREAM || !value->stream) return Status::damaged;
    flags = (flags & ~DOC_FLAG_LAST_MASK) | DOC_FLAG_LAST_STREAM;
    int64_t own = static_cast<int64_t>(value->stream->objNum) + 1;
    if (value->stream->objNum >= 0 && xrefCount < own && own <= xrefCountLimit() && isOk(growXref(own))) {
      nextObjectNumber = static_cast<int32_t>(xrefCount);
    }
    std::unique_ptr<StreamFilter> r(openStreamReader(value->stream));
    if (!r) return Status::damaged;
    int64_t prev = -1;
    const Status read = readXrefStream(this, value.get(), at, r.get(), &prev);
    r.reset();
    value.reset();
    VEX_TRY(read);
    pushPending(prev);
    return Status::ok;
  }

  if ((flags & DOC_FLAG_FIRST_MASK) == 0) flags |= DOC_FLAG_FIRST_TABLE;
  int64_t prev = -1, xrefStm = -1;
  VEX_TRY(readXrefTable(this, &w, &prev, &xrefStm));
  flags = (flags & ~DOC_FLAG_LAST_MASK) | DOC_FLAG_LAST_TABLE;
  // The XRefStm of a hybrid section belongs to the same update as its table:
  // it is popped before the older sections that Prev names, so the newest
  // version of an object wins.
  pushPending(prev);
  pushPending(xrefStm);
  return Status::ok;
}

bool PdfDocument::sectionSeen(int64_t offset) const {
  int32_t lo = 0, hi = sectionsSeen.size() - 1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) >> 1;
    if (sectionsSeen[mid] == offset) return true;
    if (offset < sectionsSeen[mid]) hi = mid - 1;
    else lo = mid + 1;
  }
  return false;
}

Status PdfDocument::markSectionSeen(int64_t offset) {
  if (sectionsSeen.size() >= kMaxSections) return Status::limit;
  int32_t i = sectionsSeen.size();
  while (i > 0 && sectionsSeen[i - 1] > offset) i--;
  return sectionsSeen.insertAt(i, int64_t{offset}) ? Status::ok : Status::noMemory;
}

void PdfDocument::pushPending(int64_t offset) {
  // Offset 0 is the header, never a section; a full stack drops the push;
  // sections already loaded or already waiting are not pushed again.
  if (offset <= 0 || pendingCount >= kPendingRoom || sectionSeen(offset)) return;
  for (int32_t i = 0; i < pendingCount; i++) {
    if (pending[i] == offset) return;
  }
  pending[pendingCount++] = offset;
}

Status PdfDocument::loadNextPending() {
  if (pendingCount <= 0) return Status::failed;
  int64_t offset = pending[--pendingCount];
  return loadSection(offset);
}

void PdfDocument::loadAllPending() {
  while (pendingCount > 0 && isOk(loadNextPending())) {
  }
}

int64_t PdfDocument::xrefCountLimit() const {
  // Numbers read from the file never ask for more entries than this: one
  // object per two bytes of file, plus room for sparse numbering.
  int64_t limit = fileLength / 2 + (int64_t(1) << 20);
  constexpr int64_t kHard = INT32_MAX - 512;
  return limit < kHard ? limit : kHard;
}

Status PdfDocument::growXref(int64_t count) {
  if (count <= xrefCount) return Status::ok;
  if (count > INT32_MAX - 256) return Status::limit;
  if (count > xref.capacity()) {
    // Half as much again as held: a document given objects one at a time
    // (each generated annotation appearance is one) copies the table a
    // logarithmic number of times, not once for each few hundred numbers.
    int64_t room = int64_t{xref.capacity()} + xref.capacity() / 2;
    if (room < count) room = count;
    if (room > INT32_MAX - 256) room = INT32_MAX - 256;
    if (!xref.reserve(room) && !xref.reserve(count)) return Status::noMemory;  // the old table stays
  }
  while (xref.size() < count) {
    if (!xref.append(XREF_NEW_ENTRY)) return Status::noMemory;  // not reached: the room is there
  }
  xrefCount = count;
  return Status::ok;
}

}  // namespace vex
