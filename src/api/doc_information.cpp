// Page labels, the XMP packet, the trailer ID and the largest page size.
#include "api/doc_information.h"

#include <cstdio>
#include <cstring>

#include "api/api_text.h"
#include "api/doc_handle.h"
#include "base/byte_string.h"
#include "base/mem.h"
#include "base/pdf_value.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "writer/doc_updates.h"

namespace vex {

namespace {

// Answers document-wide queries from the number tree, the catalog, the trailer and the page size
// cache, and replaces the XMP packet. Values that may be indirect are resolved into local PdfValue
// objects under the document mutex and copied out before it is released. The one writer prepares a
// changed catalog copy, stores it, and only then updates the catalog in memory. The largest page
// size works under the cache's own mutex instead, and falls back to measuring pages when the
// records are incomplete.
constexpr int32_t kMaxXmpBytes = 8388608;
constexpr int32_t kMaxLabelUnits = 510;

// St of a label range: an integer, a real rounded, 1 when missing or not
// positive.
int32_t labelStart(const PdfDict* dict) {
  // The item is not resolved, so an indirect St matches neither kind below and gives 1.
  const PdfObject* st = dictFind(dict, "St");
  int64_t n = 1;
  if (st != nullptr && st->kind == KIND_INT) n = st->intValue;
  // Reals carry 26 fraction bits, so 0x2000000 is one half: 2.5 becomes 3, while 0.4 becomes 0 and
  // then falls back to 1. The addition is unsigned so that a huge value cannot cause signed
  // overflow.
  if (st != nullptr && st->kind == KIND_REAL)
    n = static_cast<int64_t>((static_cast<uint64_t>(st->real) + 0x2000000u)) >> 26;
  return n <= 0 || n > INT32_MAX ? 1 : static_cast<int32_t>(n);
}

}  // namespace

bool apiGetPageLabel(DocHandle* doc, int32_t index, Utf16Text* out) {
  out->clear();
  if (doc == nullptr || index < 0) return false;
  MutexHold hold(&doc->mutex);
  doc->loadNameTrees();
  const PdfObject* entry = doc->pageLabels.find(index);
  if (entry == nullptr) return false;
  PdfValue range;
  resolveInto(&doc->core, range.get(), entry);
  if (range->kind != KIND_DICT) return false;
  const PdfObject* style = dictFind(range->dict, "S");
  if (style != nullptr && style->kind == KIND_REF) style = nullptr;  // a style is a direct name
  // A usable style wins over a prefix, which is then not reported. With S as D and St as 5 the
  // result is {"D":5}. At most 16 characters are written, as the start has no more than ten
  // digits.
  if (style != nullptr && style->kind == KIND_NAME && style->name != nullptr && style->name[0] != 0) {
    char text[40];
    const int n = std::snprintf(text, sizeof text, "{\"%c\":%d}", style->name[0], labelStart(range->dict));
    out->setFromUtf8(n > 0 ? text : nullptr);
    return !out->empty();
  }
  PdfValue prefix;
  if (const PdfObject* p = dictFind(range->dict, "P")) resolveInto(&doc->core, prefix.get(), p);
  // A missing P leaves prefix unresolved and ends here too, unlike an empty string, which goes on
  // as a label.
  if (prefix->kind != KIND_STRING) return false;
  const ByteString s{prefix->length, prefix->bytes};
  out->setFromPdfString(&s);
  if (out->length() > kMaxLabelUnits) {
    // The kept units go through a local array so that setFromUnits is not handed out's own buffer
    // as its source.
    uint16_t cut[kMaxLabelUnits];
    std::memcpy(cut, out->get(), sizeof cut);
    out->setFromUnits(cut, kMaxLabelUnits);
  }
  // An empty prefix is a label too: the pages of the range have none shown.
  return out->get() != nullptr;
}

bool apiGetXMP(DocHandle* doc, Utf8Text* out) {
  out->clear();
  if (doc == nullptr) return false;
  MutexHold hold(&doc->mutex);
  if (doc->catalog.kind != KIND_DICT) return false;
  const PdfObject* entry = dictFind(doc->catalog.dict, "Metadata");
  if (entry == nullptr) return false;
  PdfValue meta;
  resolveInto(&doc->core, meta.get(), entry);
  if (meta->kind != KIND_STREAM || meta->stream == nullptr) return false;
  uint8_t* data = nullptr;
  int32_t length = 0;
  if (!isOk(doc->core.decodeStream(meta->stream, kMaxXmpBytes, &data, &length))) {
    memFree(data);
    return false;
  }
  out->setFromBytes(data, length);
  memFree(data);
  // Success depends on out having a buffer, not on its length.
  return out->get() != nullptr;
}

bool apiSetXMP(DocHandle* doc, const char* text, int32_t length) {
  if (doc == nullptr || text == nullptr || length < 0) return false;
  MutexHold hold(&doc->mutex);
  // The catalog must be an indirect object, since its object number is what the changed copy is
  // stored under.
  if (doc->catalog.kind != KIND_DICT || doc->core.root.kind != KIND_REF) return false;
  // One byte more than length holds a closing zero; the length passed on does not count it.
  uint8_t* packet = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(length) + 1));
  if (packet == nullptr) return false;
  std::memcpy(packet, text, static_cast<size_t>(length));
  packet[length] = 0;
  // The catalog changes in a copy first: the handle's catalog takes the
  // new entry only once the copy is stored for the next save.
  PdfDict updated;
  if (!copyDict(&updated, doc->catalog.dict)) {
    memFree(packet);
    return false;
  }
  // From this call on the packet is no longer freed here, whatever the result: setMetadataStream
  // takes it over.
  if (!setMetadataStream(&doc->core, &updated, packet, length)) return false;
  if (!storeDictCopy(&doc->core, doc->core.root.objNum, doc->core.root.gen, &updated)) return false;
  const PdfObject* meta = dictFind(&updated, "Metadata");
  return meta != nullptr && dictSet(doc->catalog.dict, "Metadata", meta);
}

bool apiGetID(DocHandle* doc, int32_t index, uint8_t out[16]) {
  if (doc == nullptr || (index != 0 && index != 1)) return false;
  MutexHold hold(&doc->mutex);
  PdfValue id;
  resolveInto(&doc->core, id.get(), &doc->core.id);
  if (id->kind != KIND_ARRAY || id->array == nullptr || id->array->count < 2) return false;
  PdfValue item;
  resolveInto(&doc->core, item.get(), &id->array->items[index]);
  // The length must match exactly because out has room for 16 bytes and the caller is told no
  // length.
  if (item->kind != KIND_STRING || item->length != 16 || item->bytes == nullptr) return false;
  std::memcpy(out, item->bytes, 16);
  return true;
}

int32_t apiGetIDBytes(DocHandle* doc, int32_t index, uint8_t* out, int32_t capacity) {
  if (doc == nullptr || (index != 0 && index != 1)) return -1;
  MutexHold hold(&doc->mutex);
  PdfValue id;
  resolveInto(&doc->core, id.get(), &doc->core.id);
  if (id->kind != KIND_ARRAY || id->array == nullptr || id->array->count < 2) return -1;
  PdfValue item;
  resolveInto(&doc->core, item.get(), &id->array->items[index]);
  if (item->kind != KIND_STRING) return -1;
  // An empty string gives 0, which stays distinct from the -1 of a missing item. For a 20-byte
  // item and capacity 16, 16 bytes are copied and 20 is returned, so the caller can tell that the
  // copy was cut.
  const int32_t n = item->bytes != nullptr ? item->length : 0;
  if (out != nullptr && capacity > 0 && n > 0) std::memcpy(out, item->bytes, static_cast<size_t>(n < capacity ? n : capacity));
  return n;
}

// Both pointers must be valid, as they are written even for a null doc.
void apiGetPagesMaxSize(DocHandle* doc, int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  if (doc == nullptr) return;
  doc->getPageCount();  // the record array, unmeasured records included
  bool measureAll = false;
  {
    MutexHold cache(&doc->pageSizes.mutex);
    PageSizeCache& c = doc->pageSizes;
    // A pair of zeros means the maximum is not known yet; one nonzero side is enough to use the
    // stored pair.
    if (c.maxWidth != 0 || c.maxHeight != 0) {
      *width = c.maxWidth;
      *height = c.maxHeight;
      return;
    }
    measureAll = c.records == nullptr || c.count <= 0;
    int32_t w = 0, h = 0;
    for (int32_t i = 0; i < c.count && !measureAll; i++) {
      const PageSizeRecord& r = c.records[i];
      // One record without a positive size makes the maximum unreliable, so the scan stops and all
      // pages are measured.
      if (r.width <= 0 || r.height <= 0) measureAll = true;
      // The sides are compared separately and may come from different pages: 61200 x 79200 and
      // 79200 x 61200 give 79200 x 79200.
      if (r.width > w) w = r.width;
      if (r.height > h) h = r.height;
    }
    if (!measureAll) {
      c.maxWidth = w;
      c.maxHeight = h;
      *width = w;
      *height = h;
      return;
    }
  }
  // Reached only after the block above has released the cache mutex, with no records or an
  // unmeasured one.
  doc->fillPageSizes(width, height);
}

}  // namespace vex
