// Linearized files: the Linearized dictionary, the first-page cross-reference
// section, and the page offset hint table, from which the page objects of
// the other pages get provisional offsets and the page-size cache is filled.
// The main cross-reference data stays pending until an object needs it.
#include "document/file/linearized.h"

#include <memory>
#include <cstring>
#include <initializer_list>

#include "base/pdf_value.h"
#include "base/mem.h"
#include "base/mem_block.h"
#include "base/object_parser.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/file/scan_window.h"
#include "document/file/value_readers.h"
#include "document/pages/page_size_cache.h"
#include "filters/stream_filter.h"

namespace vex {

namespace {

constexpr int32_t kMaxHintBytes = 0x800000;

// Big-endian bit reader; values past the end of the data read as -1.
struct BitReader {
  const uint8_t* data;
  int64_t bits;  // total bits
  int64_t pos = 0;

  BitReader(const uint8_t* d, int64_t n) : data(d), bits(n * 8) {}

  int64_t read(int32_t width) {
    if (width <= 0) return 0;
    if (pos + width > bits) {
      pos = bits;
      return -1;
    }
    uint64_t v = 0;
    for (int32_t i = 0; i < width; i++, pos++) v = (v << 1) | ((data[pos >> 3] >> (7 - (pos & 7))) & 1);
    return static_cast<int64_t>(v);
  }
  void alignToByte() { pos = (pos + 7) & ~int64_t(7); }
};

void dropRecords(PageSizeCache* cache) {
  memFree(cache->records);
  cache->records = nullptr;
  cache->count = 0;
}

// An integer, a rounded real or a resolved reference taken the same way.
bool integerValue(PdfDocument* doc, const PdfObject* v, int64_t* out) {
  if (!v) return false;
  PdfValue tmp;
  resolveInto(doc, tmp.get(), v);
  bool ok = true;
  if (tmp->kind == KIND_INT) *out = tmp->intValue;
  else if (tmp->kind == KIND_REAL) *out = fixedRound(tmp->real);
  else ok = false;
  return ok;
}

// Hundredths of a unit, rounded: (v * 100 + 2^25) >> 26.
int64_t hundredths(Fixed26 v) {
  uint64_t p = static_cast<uint64_t>(v) * 100u + (uint64_t(1) << 25);
  return static_cast<int64_t>(p) >> 26;
}

// Reads the page object of a record at its entry's offset and stores its
// displayed size. False when nothing parsable stands there.
bool measureRecord(PdfDocument* doc, PageSizeRecord* rec) {
  int32_t num = rec->objNum;
  if (num < 1 || num >= doc->xrefCount) return false;
  int64_t offset = doc->xref[num].first;
  if (offset < 0 || offset >= doc->fileLength) return false;
  PdfValue page;
  {
    StreamInput w(doc->reader, offset);
    if (!windowSkipWhiteAndNul(&w)) return false;
    parseObject(page.get(), &w, nullptr);
  }
  if (page->kind == KIND_NULL) return false;
  bool isPage = false;
  if (page->kind == KIND_DICT && page->dict) {
    PdfValue type;
    if (const PdfObject* t = dictFind(page->dict, "Type")) resolveInto(doc, type.get(), t);
    isPage = type->kind == KIND_NAME && type->name && strcmp(type->name, "Page") == 0;
  }
  const PdfObject* box = isPage ? dictFind(page->dict, "CropBox") : nullptr;
  if (isPage && !box) box = dictFind(page->dict, "MediaBox");
  if (!box) {
    rec->width = rec->height = 0;
    // A provisional offset that held no page is dropped (the main
    // cross-reference data is asked instead); an entry read from a section
    // is the only one that object has and stays.
    if (doc->xref[num].type == XREF_PROVISIONAL) {
      doc->xref[num].type = XREF_UNKNOWN;
      doc->xref[num].first = 0;
    }
    return true;
  }
  FixedRect r = {0, 0, 0, 0};
  readRectArray(doc, &r, box);
  int64_t w = hundredths(r.x1) - hundredths(r.x0);
  int64_t h = hundredths(r.y1) - hundredths(r.y0);
  int64_t rotate = 0;
  integerValue(doc, dictFind(page->dict, "Rotate"), &rotate);
  if (rotate % 180 != 0) {
    int64_t t = w;
    w = h;
    h = t;
  }
  if (w < 0) w = -w;
  if (h < 0) h = -h;
  rec->width = static_cast<int32_t>(w > INT32_MAX ? INT32_MAX : w);
  rec->height = static_cast<int32_t>(h > INT32_MAX ? INT32_MAX : h);
  return true;
}

// Finds the first "obj" keyword and positions the window at the object
// header before it. False when there is none or the header is too long.
bool findFirstHeader(PdfDocument* doc, int64_t* headerAt) {
  StreamInput w(doc->reader, 0);
  for (;;) {
    if (windowEnsure(&w, 20) < 3) return false;
    int32_t limit = w.length - 2;
    const uint8_t* p = w.buffer + w.position;
    const void* hit = memmem(p, static_cast<size_t>(w.length - w.position), "obj", 3);
    if (!hit) {
      // Keep 18 bytes: a header cut between windows is still whole.
      int32_t keep = w.length - w.position > 18 ? 18 : w.length - w.position;
      w.position = w.length - keep;
      if (w.ended) return false;
      w.compact(keep + 1);
      if (w.length - w.position <= keep) return false;
      continue;
    }
    int32_t i = static_cast<int32_t>(static_cast<const uint8_t*>(hit) - w.buffer);
    (void)limit;
    int32_t j = i;
    while (j > 0 && isPdfWhite(w.buffer[j - 1])) j--;
    int32_t genEnd = j;
    while (j > 0 && isDecimalDigit(w.buffer[j - 1])) j--;
    if (j == genEnd) return false;
    int32_t genStart = j;
    while (j > 0 && isPdfWhite(w.buffer[j - 1])) j--;
    if (j == genStart) return false;
    int32_t numEnd = j;
    while (j > 0 && isDecimalDigit(w.buffer[j - 1])) j--;
    if (j == numEnd) return false;
    if (i - j > 16) return false;
    *headerAt = w.offsetOf(j);
    return true;
  }
}

}  // namespace

int64_t readLinearization(PdfDocument* doc, PageSizeCache* cache) {
  if (!doc->reader) return 0;
  int64_t headerAt = 0;
  if (!findFirstHeader(doc, &headerAt)) return 0;
  StreamInput w(doc->reader, headerAt);
  PdfValue value;
  parseObject(value.get(), &w, nullptr);
  int64_t result = 0;
  const PdfDict* d = value->kind == KIND_DICT ? value->dict : nullptr;
  if (!d || !dictFind(d, "Linearized")) {
    return 0;
  }
  auto fail = [&](bool records) -> int64_t {
    if (records) dropRecords(cache);
    return 0;
  };

  if (const PdfObject* l = dictFind(d, "L")) {
    if (l->kind != KIND_INT) return fail(false);
    doc->linearizedLength = l->intValue;
    int64_t size = doc->reader->getSize();
    bool ok = l->intValue == size;
    if (!ok && static_cast<int64_t>(l->intValue) + 1 == size) {
      uint8_t tail[4] = {0, 0, 0, 0};
      int64_t back = size >= 4 ? size - 4 : 0;
      int64_t got = doc->reader->seek(SEEK_FROM_START, back) ? doc->reader->read(tail, size - back) : 0;
      ok = got > 0 && isPdfWhite(tail[got - 1]);
    }
    if (!ok) return fail(false);
  }
  if (const PdfObject* p = dictFind(d, "P"); p && p->kind == KIND_INT && p->intValue != 0) return fail(false);

  const PdfObject* nv = dictFind(d, "N");
  if (!nv) return fail(false);
  int64_t n = nv->kind == KIND_INT ? nv->intValue : nv->kind == KIND_REAL ? fixedRound(nv->real) : 0;
  // Every page takes more than a byte of the file.
  if (n <= 0 || n > doc->fileLength || n > INT32_MAX - 2) return fail(false);
  dropRecords(cache);
  cache->records = static_cast<PageSizeRecord*>(memCalloc(static_cast<size_t>(n) + 2, sizeof(PageSizeRecord)));
  if (!cache->records) return fail(false);
  cache->count = static_cast<int32_t>(n);

  const PdfObject* ov = dictFind(d, "O");
  if (!ov) return fail(true);
  int64_t o = ov->kind == KIND_INT ? ov->intValue : ov->kind == KIND_REAL ? fixedRound(ov->real) : 0;
  if (o < 1 || o + 1 > doc->xrefCountLimit()) return fail(true);
  cache->records[0].objNum = static_cast<int32_t>(o);
  cache->records[1].objNum = 1;
  if (doc->xrefCount < o + 1 && isOk(doc->growXref(o + 1))) doc->nextObjectNumber = static_cast<int32_t>(doc->xrefCount);

  const PdfObject* hv = dictFind(d, "H");
  if (!hv || hv->kind != KIND_ARRAY || !hv->array || hv->array->count < 2 || hv->array->items[0].kind != KIND_INT) {
    return fail(true);
  }
  result = hv->array->items[0].intValue;
  value.reset();

  // After the dictionary: "endobj" and white space, then the first-page section.
  w.advance(6);
  windowSkipWhiteAndNul(&w);
  if (!isOk(doc->loadSection(w.offset()))) return 0;
  return result;
}

Status loadLinearizedHints(PdfDocument* doc, int64_t hintOffset, PageSizeCache* cache, int sameSize) {
  PdfValue hint;
  if (doc->reader && hintOffset > 0 && hintOffset < doc->fileLength) {
    StreamInput w(doc->reader, hintOffset);
    parseObject(hint.get(), &w, nullptr);
  }
  if (hint->kind != KIND_STREAM || !hint->stream) {
    hint.reset();
    dropRecords(cache);
    cache->busy = 0;
    return Status::damaged;
  }
  std::unique_ptr<StreamFilter> reader(doc->openStreamReader(hint->stream));
  hint.reset();
  if (!reader) return Status::damaged;
  int32_t length = 0;
  MemBlock<uint8_t> data(readStreamFully(reader.get(), kMaxHintBytes, &length));
  reader.reset();
  int32_t n = cache->count;
  if (!data || length <= 0 || n < 2) return Status::ok;  // nothing to apply
  auto fail = []() { return Status::damaged; };

  BitReader bits(data.get(), length);
  int64_t leastObjects = bits.read(32);
  bits.read(32);
  int64_t objectBits = bits.read(16);
  int64_t leastLength = bits.read(32);
  int64_t lengthBits = bits.read(16);
  for (int32_t width : {32, 16, 32, 16, 16, 16, 16, 16}) bits.read(width);
  // Differences wider than 32 bits are not a valid table: load the ordinary way.
  if (objectBits < 0 || objectBits > 32 || lengthBits < 0 || lengthBits > 32 || leastObjects < 0 ||
      leastLength < 0) {
    return fail();
  }

  PageSizeRecord* rec = cache->records;
  int64_t limit = doc->xrefCountLimit();
  int64_t d0 = bits.read(static_cast<int32_t>(objectBits));
  for (int32_t i = 2; i < n; i++) {
    int64_t d = bits.read(static_cast<int32_t>(objectBits));
    int64_t num = static_cast<int64_t>(rec[i - 1].objNum) + leastObjects + d;
    if (num < 1 || num >= limit) return fail();
    rec[i].objNum = static_cast<int32_t>(num);
  }
  int64_t dLast = bits.read(static_cast<int32_t>(objectBits));
  int64_t a = static_cast<int64_t>(rec[0].objNum) + d0;
  int64_t b = static_cast<int64_t>(rec[n - 1].objNum) + dLast;
  int64_t want = a > b ? a : b;
  if (want > limit) return fail();
  if (want > doc->xrefCount) {
    if (!isOk(doc->growXref(want))) return fail();
    doc->nextObjectNumber = static_cast<int32_t>(doc->xrefCount);
  }
  int32_t o = rec[0].objNum;
  if (o >= doc->xrefCount || doc->xref[o].type == XREF_UNKNOWN) return fail();

  bits.alignToByte();
  int64_t e0 = bits.read(static_cast<int32_t>(lengthBits));
  if (doc->xrefCount > 1 && doc->xref[1].type == XREF_UNKNOWN) {
    doc->xref[1] = {XREF_PROVISIONAL, doc->xref[o].first + leastLength + e0, 0};
  }
  for (int32_t i = 2; i < n; i++) {
    int64_t e = bits.read(static_cast<int32_t>(lengthBits));
    int32_t num = rec[i].objNum;
    int32_t prevNum = rec[i - 1].objNum;
    if (num < doc->xrefCount && prevNum < doc->xrefCount && doc->xref[num].type == XREF_UNKNOWN) {
      doc->xref[num] = {XREF_PROVISIONAL, doc->xref[prevNum].first + leastLength + e, 0};
    }
  }

  for (int32_t i = 0; i < n; i++) {
    if (i > 0 && sameSize) {
      rec[i].width = rec[i - 1].width;
      rec[i].height = rec[i - 1].height;
      int32_t num = rec[i].objNum;
      if (num >= 1 && num < doc->xrefCount && doc->xref[num].type == XREF_PROVISIONAL) {
        doc->xref[num] = {XREF_UNKNOWN, 0, doc->xref[num].second};
      }
      continue;
    }
    if (!measureRecord(doc, &rec[i])) {
      doc->close();
      return Status::damaged;
    }
  }
  return Status::ok;
}

}  // namespace vex
