// The CID part of a composite font: the descendant CIDFont's widths,
// vertical metrics, CIDToGIDMap, character collection and descriptor.
#include "fonts/pdf/cid_font.h"

#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "fonts/face/font_face.h"
#include "fonts/pdf/face_select.h"
#include "fonts/pdf/font_descriptor.h"

namespace vex {

namespace {

// v itself, or its referenced value loaded into holder.
const PdfObject* loadedItem(PdfDocument* doc, const PdfObject* v, PdfValue* holder) {
  if (v == nullptr || v->kind != KIND_REF) return v;
  resolveInto(doc, holder->get(), v);
  return holder->get();
}

// A number (integer, real, or a reference to one) in text space: the file's
// thousandths times 0.001; anything else counts as 0.
Fixed26 thousandthsOf(PdfDocument* doc, const PdfObject* v) {
  PdfValue holder;
  const PdfObject* n = loadedItem(doc, v, &holder);
  if (n == nullptr) return 0;
  if (n->kind == KIND_INT) return fixedMul(fixedFromInt(n->intValue), kThousandth);
  if (n->kind == KIND_REAL) return fixedMul(n->real, kThousandth);
  return 0;
}

// A CID number: an integer, or a real rounded; false for anything else.
bool cidNumber(PdfDocument* doc, const PdfObject* v, int64_t* out) {
  PdfValue holder;
  const PdfObject* n = loadedItem(doc, v, &holder);
  if (n == nullptr) return false;
  if (n->kind == KIND_INT) *out = n->intValue;
  else if (n->kind == KIND_REAL) *out = (n->real + 0x2000000) >> 26;
  else return false;
  return true;
}

// Appends up to n bytes of text (stopping at a zero byte) to a field of
// size bytes, always leaving it terminated.
void appendBounded(char* field, size_t size, const uint8_t* text, size_t n) {
  size_t at = strnlen(field, size - 1);
  for (size_t i = 0; i < n && text[i] != 0 && at + 1 < size; ++i) field[at++] = static_cast<char>(text[i]);
  field[at] = 0;
}

void appendText(char* field, size_t size, const char* text) {
  appendBounded(field, size, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

bool isCollectionOrdering(const char* ordering) {
  for (const char* o : {"GB1", "CNS1", "Japan1", "Korea1"}) {
    if (std::strcmp(ordering, o) == 0) return true;
  }
  return false;
}

}  // namespace

PdfCidFont::~PdfCidFont() { clearCidTables(); }

void PdfCidFont::clearCidTables() {
  widthRanges.clear();
  verticalRanges.clear();
  cidToGid.reset();
  cidToGidCount = 0;
  defaultWidth = FIXED26_ONE;
  defaultVertical = defaultVerticalMetrics();
}

int32_t PdfCidFont::decodeNextChar(const uint8_t* bytes, int32_t remaining, int32_t* consumed, int32_t* unicode,
                                   uint16_t text[4], int32_t* textLength) {
  (void)bytes;
  *consumed = remaining >= 2 ? 2 : (remaining > 0 ? remaining : 0);
  *unicode = 0;
  text[0] = 0;
  *textLength = 0;
  return 0;
}

Fixed26 PdfCidFont::horizontalWidth(uint32_t cid) const {
  for (const CidWidthRange& r : widthRanges) {
    if (cid < r.firstCid || cid > r.lastCid) continue;
    return r.form == CID_ENTRY_LIST ? r.widths[cid - r.firstCid] : r.width;
  }
  return defaultWidth;
}

void PdfCidFont::getCharMetrics(uint32_t cid, CharMetrics* metrics) {
  if ((flags & FONT_FLAG_VERTICAL) == 0) {
    *metrics = CharMetrics{};
    metrics->advance = horizontalWidth(cid);
    return;
  }
  *metrics = defaultVertical;
  for (const CidVerticalRange& r : verticalRanges) {
    if (cid < r.firstCid || cid > r.lastCid) continue;
    *metrics = r.form == CID_ENTRY_LIST ? r.metrics[cid - r.firstCid] : r.metric;
    return;
  }
  // Without a W2 entry the position vector's x is half the glyph's own
  // horizontal width (W, else DW), with or without DW2.
  metrics->originX = horizontalWidth(cid) / 2;
}

void PdfCidFont::readSystemInfo(const PdfObject* info) {
  // The name holds the Registry (at most 100 bytes), "-", the Ordering (at
  // most 31) and "-UCS2", cut to the field's size where that is too much.
  const PdfObject* registry = dictFind(info->dict, "Registry");
  if (registry != nullptr && registry->kind == KIND_STRING && registry->length > 0) {
    unicodeMapName[0] = 0;
    appendBounded(unicodeMapName, sizeof unicodeMapName, registry->bytes,
                  static_cast<size_t>(registry->length < 100 ? registry->length : 100));
  }
  appendText(unicodeMapName, sizeof unicodeMapName, "-");
  const PdfObject* order = dictFind(info->dict, "Ordering");
  if (order != nullptr && order->kind == KIND_STRING && order->length > 0) {
    ordering[0] = 0;
    appendBounded(ordering, sizeof ordering, order->bytes, static_cast<size_t>(order->length));
    appendText(unicodeMapName, sizeof unicodeMapName, ordering);
  }
  appendText(unicodeMapName, sizeof unicodeMapName, "-UCS2");
  // An ordering of no known collection (Identity, say) under a stored CMap
  // of one: the CMap's collection says which character each CID is, and
  // which default face draws it.
  if (encodingCollection != nullptr && !isCollectionOrdering(ordering)) {
    ordering[0] = 0;
    // "Adobe-GB1-UCS2": the ordering lies between the registry and "-UCS2".
    const char* start = encodingCollection + 6;
    appendBounded(ordering, sizeof ordering, reinterpret_cast<const uint8_t*>(start),
                  std::strlen(start) - 5);
    unicodeMapName[0] = 0;
    appendText(unicodeMapName, sizeof unicodeMapName, encodingCollection);
  }
}

void PdfCidFont::readWidths(const PdfDict* descendant) {
  const PdfObject* dw = dictFind(descendant, "DW");
  defaultWidth = dw != nullptr ? thousandthsOf(document, dw) : FIXED26_ONE;
  widthRanges.clear();
  PdfValue w;
  resolveInto(document, w.get(), dictFind(descendant, "W"));
  if (w->kind != KIND_ARRAY) return;
  const PdfArray* a = w->array;
  for (int32_t k = 0; k + 1 < a->count;) {
    int64_t first = 0;
    if (!cidNumber(document, &a->items[k], &first)) first = 0;
    CidWidthRange e;
    e.firstCid = static_cast<uint16_t>(first);
    PdfValue holder;
    const PdfObject* next = loadedItem(document, &a->items[k + 1], &holder);
    if (next->kind == KIND_ARRAY) {
      k += 2;
      const int32_t m = next->array->count;
      // An empty list covers no CID (its last CID would come before its first).
      if (m == 0) continue;
      e.form = CID_ENTRY_LIST;
      e.lastCid = static_cast<uint32_t>(e.firstCid) + static_cast<uint32_t>(m) - 1;
      if (!e.widths.allocate(static_cast<size_t>(m))) {
        widthRanges.clear();
        return;
      }
      for (int32_t i = 0; i < m; ++i) e.widths[i] = thousandthsOf(document, &next->array->items[i]);
    } else {
      if (k + 2 >= a->count) break;  // a range without its width
      int64_t last = 0;
      const bool numbered = cidNumber(document, next, &last);
      e.form = CID_ENTRY_RANGE;
      e.width = thousandthsOf(document, &a->items[k + 2]);
      k += 3;
      // A last CID that is no number or lies below 0 makes an empty entry.
      if (!numbered || last < 0) continue;
      e.lastCid = static_cast<uint32_t>(last > 0xFFFFFFFF ? 0xFFFFFFFF : last);
    }
    if (!widthRanges.append(std::move(e))) {
      widthRanges.clear();
      return;
    }
  }
}

void PdfCidFont::readVerticalMetrics(const PdfDict* descendant) {
  defaultVertical = defaultVerticalMetrics();
  PdfValue dw2;
  resolveInto(document, dw2.get(), dictFind(descendant, "DW2"));
  if (dw2->kind == KIND_ARRAY && dw2->array->count >= 2) {
    defaultVertical.advance = 0;
    defaultVertical.originY = thousandthsOf(document, &dw2->array->items[0]);
    defaultVertical.vAdvance = thousandthsOf(document, &dw2->array->items[1]);
    // DW2 gives the position vector's y and the advance; its x is set at
    // lookup from the glyph's width, not from the vertical advance.
  }
  verticalRanges.clear();
  PdfValue w2;
  resolveInto(document, w2.get(), dictFind(descendant, "W2"));
  if (w2->kind != KIND_ARRAY) return;
  const PdfArray* a = w2->array;
  auto metricAt = [&](const PdfObject* items) {
    return CharMetrics{0, thousandthsOf(document, &items[0]), thousandthsOf(document, &items[1]),
                       thousandthsOf(document, &items[2])};
  };
  for (int32_t k = 0; k + 1 < a->count;) {
    int64_t first = 0;
    if (!cidNumber(document, &a->items[k], &first)) first = 0;
    CidVerticalRange e;
    e.firstCid = static_cast<uint16_t>(first);
    PdfValue holder;
    const PdfObject* next = loadedItem(document, &a->items[k + 1], &holder);
    if (next->kind == KIND_ARRAY) {
      k += 2;
      const int32_t m = next->array->count / 3;
      if (m == 0) continue;  // no whole triple: no CID
      e.form = CID_ENTRY_LIST;
      e.lastCid = static_cast<uint32_t>(e.firstCid) + static_cast<uint32_t>(m) - 1;
      if (!e.metrics.allocate(static_cast<size_t>(m))) {
        verticalRanges.clear();
        return;
      }
      for (int32_t i = 0; i < m; ++i) e.metrics[i] = metricAt(&next->array->items[3 * i]);
    } else {
      if (k + 4 >= a->count) break;  // a range without its three numbers
      int64_t last = 0;
      const bool numbered = cidNumber(document, next, &last);
      e.form = CID_ENTRY_RANGE;
      e.metric = metricAt(&a->items[k + 2]);
      k += 5;
      if (!numbered || last < 0) continue;
      e.lastCid = static_cast<uint32_t>(last > 0xFFFFFFFF ? 0xFFFFFFFF : last);
    }
    if (!verticalRanges.append(std::move(e))) {
      verticalRanges.clear();
      return;
    }
  }
}

void PdfCidFont::readCidToGid(const PdfDict* descendant) {
  cidToGid.reset();
  cidToGidCount = 0;
  PdfValue map;
  resolveInto(document, map.get(), dictFind(descendant, "CIDToGIDMap"));
  if (map->kind != KIND_STREAM) return;
  MemBlock<uint8_t> bytes;
  int32_t n = 0;
  if (!readWholeStream(document, map.get(), kMaxCidToGidBytes, &bytes, &n) || n < 2) return;
  const int32_t count = n / 2;
  if (!cidToGid.allocate(static_cast<size_t>(count))) return;
  for (int32_t i = 0; i < count; ++i) cidToGid[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
  cidToGidCount = count;
}

void PdfCidFont::mapCidsThroughCharset() {
  if (cidToGidCount != 0 || !descriptor.embedded() || face != descriptor.embeddedFace) return;
  FT_Face ft = face->ftFace;
  if (ft == nullptr || !FT_IS_SFNT(ft) || ft->num_glyphs <= 1) return;
  FT_Bool cidKeyed = 0;
  if (FT_Get_CID_Is_Internally_CID_Keyed(ft, &cidKeyed) != 0 || !cidKeyed) return;
  // Glyph indexes are 16 bits, and so are the CIDs kept.
  const int32_t glyphs = ft->num_glyphs < 0x10000 ? static_cast<int32_t>(ft->num_glyphs) : 0x10000;
  int32_t count = 0;
  for (int32_t g = 0; g < glyphs; ++g) {
    FT_UInt cid = 0;
    if (FT_Get_CID_From_Glyph_Index(ft, static_cast<FT_UInt>(g), &cid) == 0 && cid < 0x10000 &&
        static_cast<int32_t>(cid) >= count)
      count = static_cast<int32_t>(cid) + 1;
  }
  if (count == 0 || !cidToGid.allocateZeroed(static_cast<size_t>(count))) return;
  for (int32_t g = glyphs - 1; g >= 1; --g) {
    FT_UInt cid = 0;
    if (FT_Get_CID_From_Glyph_Index(ft, static_cast<FT_UInt>(g), &cid) == 0 && cid < static_cast<FT_UInt>(count))
      cidToGid[cid] = static_cast<uint16_t>(g);
  }
  cidToGidCount = count;
}

void PdfCidFont::load() {
  if (dict.kind != KIND_DICT) return;
  PdfValue fonts;
  resolveInto(document, fonts.get(), dictFind(dict.dict, "DescendantFonts"));
  if (fonts->kind != KIND_ARRAY || fonts->array->count < 1) return;
  const PdfObject* first = &fonts->array->items[0];
  if (first->kind == KIND_REF) descendantRef = ObjectRef{first->objNum, first->gen};
  PdfValue descendant;
  resolveInto(document, descendant.get(), first);
  if (descendant->kind != KIND_DICT) return;
  const PdfDict* d = descendant->dict;

  PdfValue base;
  resolveInto(document, base.get(), dictFind(d, "BaseFont"));
  if (base->kind == KIND_NAME && base->name != nullptr) {
    const size_t n = std::strlen(base->name);
    if (baseFont.allocate(n + 1)) std::memcpy(baseFont.get(), base->name, n + 1);
  } else if (!baseFont) {
    if (baseFont.allocate(7)) std::memcpy(baseFont.get(), "<null>", 7);
  }

  ordering[0] = 0;
  PdfValue info;
  resolveInto(document, info.get(), dictFind(d, "CIDSystemInfo"));
  if (info->kind != KIND_DICT) return;
  readSystemInfo(info.get());

  readFontDescriptorOf(this, d);
  readWidths(d);
  readVerticalMetrics(d);
  readCidToGid(d);
  int32_t bold = 0, italic = 0;
  (void)selectFace(this, &bold, &italic);
  mapCidsThroughCharset();
  flags |= FONT_FLAG_LOADED;
}

}  // namespace vex
