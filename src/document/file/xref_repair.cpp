// The repair scan: when the cross-reference data is missing or unusable the
// whole file is scanned, every object header found becomes a repaired entry
// pointing at it, and the last trailer dictionary gives the trailer keys.
// Also the measuring of stream data up to "endstream".
#include "document/file/xref_repair.h"

#include <algorithm>
#include <cstring>

#include "base/pdf_value.h"
#include "base/mem.h"
#include "base/object_parser.h"
#include "document/file/object_loader.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/file/scan_window.h"
#include "document/file/xref_sections.h"

namespace vex {

namespace {

constexpr int64_t kMaxRepairSize = 0x12C00000;
constexpr int64_t kMaxScanBytes = INT32_MAX - 64;

// The decimal value of the digit run at p, saturating above INT32_MAX.
int64_t headerNumber(const uint8_t* p) {
  int64_t v = 0;
  while (isDecimalDigit(*p) && v <= INT32_MAX) v = v * 10 + (*p++ - '0');
  return v;
}

// An integer value; -1 for anything else.
int64_t integerOffset(const PdfObject* v) {
  return v && v->kind == KIND_INT && v->intValue >= 0 ? v->intValue : -1;
}

// Without a usable trailer dictionary: the newest cross-reference stream's
// dictionary gives the trailer keys (and, for a marked file, its rows fill
// what the scan missed), and failing a Root there, the last Catalog found
// becomes the Root.
void trailerFromObjects(PdfDocument* doc, int unmarked) {
  int64_t xrefStreamAt = -1, catalogAt = -1;
  int32_t catalogNum = 0, catalogGen = 0;
  PdfValue xrefDict;
  for (int64_t i = 1; i < doc->xrefCount; i++) {
    const XrefEntry e = doc->xref[i];
    if (!isRepairedEntry(e) || e.first < 0 || e.first >= doc->fileLength) continue;
    PdfValue v;
    StreamInput w(doc->reader, e.first);
    parseObject(v.get(), &w, nullptr);
    const PdfDict* d = v->kind == KIND_DICT ? v->dict : v->kind == KIND_STREAM && v->stream ? &v->stream->dict : nullptr;
    const PdfObject* type = d ? dictFind(d, "Type") : nullptr;
    if (type && type->kind == KIND_NAME && type->name) {
      if (v->kind == KIND_STREAM && strcmp(type->name, "XRef") == 0 && e.first > xrefStreamAt) {
        xrefStreamAt = e.first;
        xrefDict.reset();
        setDictValue(xrefDict.get());
        copyDict(xrefDict->dict, d);
      } else if (v->kind == KIND_DICT && strcmp(type->name, "Catalog") == 0 && e.first > catalogAt) {
        catalogAt = e.first;
        catalogNum = static_cast<int32_t>(i);
        StreamInput header(doc->reader, e.first);
        windowReadDecimal(&header);
        windowSkipWhile(&header, isPdfWhite);
        int64_t gen = windowReadDecimal(&header);
        catalogGen = gen >= 0 && gen <= INT32_MAX ? static_cast<int32_t>(gen) : 0;
      }
    }
  }
  if (xrefDict->kind == KIND_DICT) {
    readTrailerKeys(doc, xrefDict->dict);
    if (!unmarked) doc->pushPending(xrefStreamAt);
  }
  xrefDict.reset();
  if (doc->root.kind == KIND_NULL && catalogNum > 0) setRefValue(&doc->root, catalogNum, catalogGen);
}

}  // namespace

const uint8_t* findObjectHeader(ParseBuffer* w) {
  for (;;) {
    if (!windowSkipWhile(w, [](uint8_t c) { return !isDecimalDigit(c); })) return nullptr;
    int32_t avail = windowEnsure(w, 32);
    if (matchObjectHeader(w->buffer + w->position, avail)) return w->buffer + w->position;
    if (!windowSkipWhile(w, [](uint8_t c) { return c == 0 || isDecimalDigit(c); })) return nullptr;
  }
}

Status repairXref(PdfDocument* doc, int unmarked) {
  if (!doc->reader) return Status::failed;
  int64_t size = doc->reader->getSize();
  if (size < 0) return Status::ioError;
  if (size > kMaxRepairSize) return Status::limit;
  doc->pendingCount = 0;
  doc->repairedCount = 0;
  doc->rebuildCount++;
  doc->objStreamsIndexed = false;

  // Object pass.
  int64_t highest = 0;
  {
    StreamInput w(doc->reader, 0);
    while (findObjectHeader(&w)) {
      int32_t avail = w.length - w.position;
      const uint8_t* p = w.buffer + w.position;
      int64_t number = headerNumber(p);
      int32_t headerLength = matchObjectHeader(p, avail);
      int64_t at = w.offset();
      if (number >= 1 && number < doc->xrefCountLimit()) {
        if (number >= doc->xrefCount) {
          int64_t want = (number + 256) & ~int64_t(255);
          VEX_TRY(doc->growXref(want));
        }
        XrefEntry& e = doc->xref[number];
        // An object changed in memory keeps its new value.
        if (!isChangedEntry(e)) {
          if (!isRepairedEntry(e)) doc->repairedCount++;
          e = {XREF_CHANGED, at, -1};
        }
        if (number > highest) highest = number;
      }
      w.advance(headerLength + 1);  // past "obj" and one more byte
    }
  }
  // New numbers go past every object the table knows, scanned or not.
  int64_t next = highest + 1;
  for (int64_t i = doc->xrefCount - 1; i >= next; i--) {
    if (doc->xref[i].type != XREF_UNKNOWN) {
      next = i + 1;
      break;
    }
  }

  // Trailer pass: the last trailer dictionary in the file.
  int64_t trailerAt = 0;
  {
    StreamInput w(doc->reader, 0);
    while (windowFind(&w, "trailer", 7)) {
      w.advance(7);
      if (!windowSkipWhiteAndNul(&w)) break;
      const uint8_t* c = w.buffer + w.position;
      while (c && *c == '%') c = skipWhitespaceAndComments(&w);
      if (!c) break;
      if (windowMatches(&w, "<<", 2)) trailerAt = w.offset();
    }
  }
  if (next > INT32_MAX) next = INT32_MAX;
  doc->nextObjectNumber = static_cast<int32_t>(next);

  PdfValue trailer;
  if (trailerAt != 0) {
    StreamInput w(doc->reader, trailerAt);
    parseObject(trailer.get(), &w, nullptr);
  }
  if (trailer->kind == KIND_DICT && trailer->dict) {
    readTrailerKeys(doc, trailer->dict);
    if (!unmarked) {
      // The sections the last trailer names fill what the scan did not find
      // (objects inside object streams) as soon as such an object is asked for.
      doc->pushPending(integerOffset(dictFind(trailer->dict, "XRefStm")));
      doc->pushPending(integerOffset(dictFind(trailer->dict, "Prev")));
    }
  }
  trailer.reset();
  if (doc->root.kind == KIND_NULL) trailerFromObjects(doc, unmarked);
  return doc->xrefCount != 0 && doc->root.kind != KIND_NULL ? Status::ok : Status::damaged;
}

int64_t scannedObjectOffset(PdfDocument* doc, int32_t objNum) {
  using Header = PdfDocument::ScannedHeader;
  if (!doc->headersScanned) {
    doc->headersScanned = true;
    if (doc->reader && doc->fileLength > 0 && doc->fileLength <= kMaxRepairSize) {
      StreamInput w(doc->reader, 0);
      while (findObjectHeader(&w)) {
        const uint8_t* p = w.buffer + w.position;
        const int64_t number = headerNumber(p);
        const int32_t headerLength = matchObjectHeader(p, w.length - w.position);
        if (number >= 1 && number <= INT32_MAX &&
            !doc->scannedHeaders.append(Header{static_cast<int32_t>(number), w.offset()})) {
          break;  // out of memory: what was found so far serves
        }
        w.advance(headerLength + 1);
      }
      Header* b = doc->scannedHeaders.data();
      std::sort(b, b + doc->scannedHeaders.size(), [](const Header& x, const Header& y) {
        return x.objNum != y.objNum ? x.objNum < y.objNum : x.offset < y.offset;
      });
    }
  }
  const Header* b = doc->scannedHeaders.data();
  const Header* e = b + doc->scannedHeaders.size();
  // The last definition in the file wins, as in a rebuilt table.
  const Header* after = std::upper_bound(b, e, objNum, [](int32_t n, const Header& h) { return n < h.objNum; });
  return after != b && (after - 1)->objNum == objNum ? (after - 1)->offset : -1;
}

void indexObjectStreams(PdfDocument* doc) {
  if (doc->objStreamsIndexed || doc->rebuildCount == 0 || !doc->reader) return;
  doc->objStreamsIndexed = true;
  const int64_t count = doc->xrefCount;
  for (int64_t i = 1; i < count && i <= INT32_MAX; i++) {
    const XrefEntry e = doc->xref[i];
    if (!isRepairedEntry(e) || e.first < 0 || e.first >= doc->fileLength) continue;
    bool objStream = false;
    {
      PdfValue v;
      StreamInput w(doc->reader, e.first);
      parseObject(v.get(), &w, nullptr);
      const PdfObject* type = v->kind == KIND_STREAM && v->stream ? dictFind(&v->stream->dict, "Type") : nullptr;
      objStream = type && type->kind == KIND_NAME && type->name && strcmp(type->name, "ObjStm") == 0;
    }
    if (!objStream) continue;
    const ObjStreamRecord* r = loadObjectStream(doc, e.first, static_cast<int32_t>(i));
    if (!r || !r->numbers) continue;
    for (int32_t k = 0; k < r->count; k++) {
      const int64_t n = r->numbers[k];
      if (n < 1 || n >= doc->xrefCountLimit()) continue;
      if (n >= doc->xrefCount && !isOk(doc->growXref((n + 256) & ~int64_t(255)))) break;
      if (doc->xref[n].type == XREF_UNKNOWN) doc->xref[n] = {XREF_COMPRESSED, i, k};
    }
  }
}

uint8_t* scanToEndstream(ParseBuffer* w, int64_t* count) {
  *count = 0;
  int64_t cap = 512;
  uint8_t* buf = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(cap) + 16));
  if (!buf) return nullptr;
  int64_t n = 0;
  auto append = [&](const uint8_t* src, int64_t k) -> bool {
    if (n + k > kMaxScanBytes) k = kMaxScanBytes - n;
    if (k <= 0) return n < kMaxScanBytes;
    if (n + k > cap) {
      int64_t grown = cap;
      while (grown < n + k) grown *= 2;  // geometric: linear total cost
      if (grown > kMaxScanBytes) grown = kMaxScanBytes;
      uint8_t* b = static_cast<uint8_t*>(memRealloc(buf, static_cast<size_t>(grown) + 16));
      if (!b) return false;
      buf = b;
      cap = grown;
    }
    memcpy(buf + n, src, static_cast<size_t>(k));
    n += k;
    return true;
  };
  auto fail = [&]() -> uint8_t* {
    memFree(buf);
    *count = 0;
    return nullptr;
  };

  if (!w->more()) {
    buf[0] = 0;
    return buf;
  }
  // Bytes kept ahead for a whole keyword and behind for a header's numbers;
  // copied counts the source bytes appended so far.
  constexpr int32_t kKeep = 32;
  int64_t copied = w->offset();
  for (;;) {
    int32_t from = static_cast<int32_t>(copied - w->offsetOf(0));
    if (from < w->position) from = w->position;
    const int32_t limit = w->ended ? w->length : w->length - kKeep;
    if (limit > from) {
      int32_t end = findStreamDataEnd(w->buffer, w->position, from, limit, w->length);
      if (end >= 0) {
        // A header's number may start in bytes already appended.
        if (end >= from) {
          if (!append(w->buffer + from, end - from)) return fail();
        } else {
          n -= from - end < n ? from - end : n;
        }
        int32_t eol = 0;
        if (n >= 2 && buf[n - 2] == '\r' && buf[n - 1] == '\n') eol = 2;
        else if (n >= 1 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) eol = 1;
        n -= eol;
        w->position = end - eol >= 0 ? end - eol : end;
        buf[n] = 0;
        *count = n;
        return buf;
      }
      // At the end of the input without any of them, the last 8 bytes are
      // left out, as they always were.
      const int32_t upTo = w->ended ? (w->length - 8 > from ? w->length - 8 : from) : limit;
      if (!append(w->buffer + from, upTo - from)) return fail();
      copied = w->offsetOf(limit);
    }
    if (w->ended) break;
    const int32_t keepFrom = (limit > from ? limit : from) - kKeep;
    if (keepFrom > w->position) w->position = keepFrom;
    w->refillBehind();
  }
  w->position = w->length;
  buf[n] = 0;
  *count = n;
  return buf;
}

}  // namespace vex
