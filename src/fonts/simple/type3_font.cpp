/*
 * Turns a font dictionary into fixed tables of widths, text and compiled glyph streams. The widths
 * are counted from the first character, the rest are indexed by the one-byte code itself. Loading
 * follows a set order: the font matrix comes before the widths it scales, and the encoding before
 * the glyph streams and fallback text that are matched by glyph name. Afterwards the decoding,
 * metrics and code queries only read those tables. The font owns its compiled streams and
 * resources until it is destroyed, but resource entries that name the font itself are borrowed.
 */
#include "fonts/simple/type3_font.h"

#include <cmath>
#include <cstring>
#include <new>

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/file/value_readers.h"
#include "document/pages/pdf_resources.h"
#include "document/services/content_services.h"
#include "filters/stream_filter.h"
#include "fonts/cmap/to_unicode_map.h"
#include "fonts/pdf/filter_input.h"
#include "fonts/simple/simple_encoding.h"
#include "fonts/tables/encodings.h"
#include "fonts/tables/glyph_names.h"

namespace vex {

PdfFontType3::~PdfFontType3() {
  releaseContents();
  dropResources();
}

// Gives back one use for each resource entry that points at this font, so a font listed twice in
// its own resources releases twice. A font with object number 0 is skipped, because both the cache
// search and the release go by that number.
void PdfFontType3::borrowOwnEntries() {
  if (resources == nullptr || document == nullptr || objectRef.objNum == 0) return;
  for (int32_t i = 0; i < resources->fonts.count; ++i) {
    if (resources->fonts.entries[i].font != this) continue;
    // Whoever asked for this load holds a use as well, so the count stays
    // above zero; if it somehow would not, the use is kept (a leak, not a
    // font deleted under its caller).
    FontCacheEntry* cached = findCachedFont(document, objectRef.objNum);
    if (cached == nullptr || cached->font != this || cached->useCount <= 1) continue;
    (void)document->releaseFont(objectRef.objNum, this);
  }
}

// Also run by load before new resources are made. Clearing the pointer at the end makes a second
// call return at once.
void PdfFontType3::dropResources() {
  if (resources == nullptr) return;
  // Borrowed entries go without giving back a use they never held.
  for (int32_t i = 0; i < resources->fonts.count; ++i)
    if (resources->fonts.entries[i].font == this) resources->fonts.entries[i].object = nullptr;
  delete resources;
  resources = nullptr;
}

void PdfFontType3::releaseContents() {
  ContentServices* content = servicesOf(document).content();
  for (CompiledContent*& c : glyphContents) {
    if (c != nullptr) content->deleteCompiledContent(c);
    c = nullptr;
  }
}

namespace {

// The horizontal scale of a font matrix: |b| when a is 0, |a| when b is 0,
// else the length of (a, b) in single precision.
Fixed26 horizontalScale(const Matrix& m) {
  // With one term at 0 the magnitude is taken directly, without a trip through floating point: a =
  // 0 and b = -2 give 2. Otherwise a = 3 and b = 4 give the length 5.
  if (m.a == 0) return m.b < 0 ? fixedWrapNeg(m.b) : m.b;
  if (m.b == 0) return m.a < 0 ? fixedWrapNeg(m.a) : m.a;
  return fixedFromFloat(std::hypot(fixedToFloat(m.a), fixedToFloat(m.b)));
}

}  // namespace

void PdfFontType3::load() {
  if (dict.kind != KIND_DICT) return;
  baseFont.reset();
  const PdfDict* d = dict.dict;
  firstChar = dictFind(d, "FirstChar") == nullptr ? 0 : readIntValue(document, dictFind(d, "FirstChar"));
  lastChar = dictFind(d, "LastChar") == nullptr ? 255 : readIntValue(document, dictFind(d, "LastChar"));
  // The identity is put back first, so a reload whose dictionary has no FontMatrix does not keep
  // the earlier matrix.
  fontMatrix = Matrix{FIXED26_ONE, 0, 0, FIXED26_ONE, 0, 0};
  if (const PdfObject* fm = dictFind(d, "FontMatrix")) readMatrixArray(document, &fontMatrix, fm);
  readRectArray(document, &fontBBox, dictFind(d, "FontBBox"));
  PdfValue w;
  resolveInto(document, w.get(), dictFind(d, "Widths"));
  if (w->kind == KIND_ARRAY && w->array->count > 0) {
    // Widths are stored already scaled, so getCharMetrics needs no matrix: an entry of 10 under a
    // scale of 5 is kept as 50.
    const Fixed26 s = horizontalScale(fontMatrix);
    // Entries past 256 are ignored, as the widths array has no room for them.
    const int32_t n = w->array->count < 256 ? w->array->count : 256;
    for (int32_t i = 0; i < n; ++i) {
      PdfValue item;
      resolveInto(document, item.get(), &w->array->items[i]);
      Fixed26 v = 0;
      // An entry that is not a number leaves v at 0 and still takes its place, so the widths after
      // it stay aligned with their codes.
      if (item->kind == KIND_INT) v = fixedFromInt(item->intValue);
      else if (item->kind == KIND_REAL) v = item->real;
      widths[i] = fixedMul(v, s);
    }
  }
  readFontDescriptorOf(this, d);
  SimpleEncoding enc;
  readSimpleEncoding(document, d, false, &enc);
  // Must come before the CharProcs and the text fallback, since both read enc.names.
  mergeBase(&enc, standardEncodingTable);
  if (const PdfObject* r = dictFind(d, "Resources")) {
    dropResources();
    resources = new (std::nothrow) PdfResources();
    if (resources != nullptr) {
      resources->bind(document, r);
      resources->loadResources(document);
      // Made whole now: the entries naming this font itself must be known
      // before its uses are counted.
      resources->resolveAll();
      borrowOwnEntries();
    }
  }
  PdfValue procs;
  resolveInto(document, procs.get(), dictFind(d, "CharProcs"));
  ContentServices* content = servicesOf(document).content();
  if (procs->kind == KIND_DICT && document != nullptr) {
    const PdfDict* p = procs->dict;
    for (int32_t i = 0; i < p->count; ++i) {
      const char* key = p->entries[i]->key();
      int32_t k = 0;
      for (int32_t c = 0; c < 256; ++c) {
        if (enc.names[c] != nullptr && std::strcmp(enc.names[c], key) == 0) {
          k = c;
          break;
        }
      }
      PdfValue stream;
      resolveInto(document, stream.get(), &p->entries[i]->value);
      if (stream->kind != KIND_STREAM) continue;
      // A later CharProc that lands on the same code, or a reload, replaces the earlier content,
      // which has to be freed before its pointer is lost.
      if (glyphContents[k] != nullptr) content->deleteCompiledContent(glyphContents[k]);
      glyphContents[k] = nullptr;
      StreamFilter* reader = document->openStreamReader(stream->stream);
      if (reader == nullptr) continue;
      CompiledContent* compiled = content->newCompiledContent();
      if (compiled != nullptr) {
        StreamFilter* readers[1] = {reader};
        (void)content->compileContentStreams(readers, 1, compiled, nullptr);
        // Kept whatever the compile returned, so nextUsedCode reports the code even when its
        // stream compiled badly.
        glyphContents[k] = compiled;
      }
      delete reader;
    }
  }
  ToUnicodeMap map;
  const PdfObject* toUnicode = dictFind(d, "ToUnicode");
  if (toUnicode != nullptr && parseToUnicodeStream(document, toUnicode, &map)) {
    for (uint32_t code = 0; code < 256; ++code) {
      int32_t n = 0;
      uint16_t text[4] = {};
      map.lookup(code, text, &n);
      // Only the first UTF-16 unit goes here. The whole text goes to codeTexts, with zeros in the
      // unused places because no count is stored beside it.
      codeUnicodes[code] = text[0];
      for (int32_t i = 0; i < 4; ++i) codeTexts[code][i] = i < n ? text[i] : 0;
    }
    map.clear();
    flags |= TYPE3_TO_UNICODE;
  } else {
    for (int32_t code = 0; code < 256; ++code) {
      const char* name = enc.names[code];
      uint32_t u = glyphNameToUnicode(name);
      // Type 3 glyph names are the producer's own (rect, square, g12); a
      // name no glyph list knows stands for the character of its code, as
      // other readers take it, rather than for no text at all.
      if (u == 0 && name != nullptr && name[0] != 0 && std::strcmp(name, ".notdef") != 0) u = static_cast<uint32_t>(code);
      codeUnicodes[code] = static_cast<uint16_t>(u);
      codeTexts[code][0] = codeUnicodes[code];
      codeTexts[code][1] = 0;
    }
    if (toUnicode == nullptr) flags &= ~TYPE3_TO_UNICODE;
  }
  // Set last, and not reached when the dictionary check at the top returns early.
  flags |= FONT_FLAG_LOADED;
}

int32_t PdfFontType3::decodeNextChar(const uint8_t* bytes, int32_t remaining, int32_t* consumed, int32_t* unicode,
                                     uint16_t text[4], int32_t* textLength) {
  *consumed = 0;
  *unicode = 0;
  *textLength = 0;
  text[0] = 0;
  if (bytes == nullptr || remaining <= 0) return 0;
  const int32_t k = bytes[0];
  *consumed = 1;
  *unicode = codeUnicodes[k];
  const int32_t n = codeTextLength(codeTexts[k]);
  for (int32_t i = 0; i < n; ++i) text[i] = codeTexts[k][i];
  // A code without text still reports one unit, a zero, so a decoded byte never comes back with a
  // text length of 0.
  if (n == 0) {
    text[0] = 0;
    *textLength = 1;
  } else {
    // Three units leave room for a zero in text[3]; four fill the array, and then only the count
    // marks the end.
    if (n < 4) text[n] = 0;
    *textLength = n;
  }
  return k;
}

void PdfFontType3::getCharMetrics(uint32_t code, CharMetrics* m) {
  *m = CharMetrics{};
  // Codes outside the declared range take the descriptor's missing width, scaled from thousandths
  // rather than by the font matrix.
  if (code < static_cast<uint32_t>(firstChar) || code > static_cast<uint32_t>(lastChar)) {
    m->advance = fixedMul(descriptor.missingWidth, kThousandth);
    return;
  }
  // With firstChar 32, code 65 reads widths[33]. A code in range but beyond the Widths array gets
  // the 0 its slot started with.
  const uint32_t i = code - static_cast<uint32_t>(firstChar);
  m->advance = i < 256 ? widths[i] : 0;
}

// Walks the codes that have compiled content: a negative code starts at 0, any other resumes just
// after itself. For a starting code of 0 or more, a result of 0 means the walk is over.
int32_t PdfFontType3::nextUsedCode(int32_t code) {
  for (int32_t k = code < 0 ? 0 : code + 1; k <= 255; ++k) {
    if (glyphContents[k] != nullptr) return k;
  }
  return 0;
}

int32_t PdfFontType3::codeToUnicode(int32_t code) { return code >= 0 && code < 256 ? codeUnicodes[code] : 0; }

}  // namespace vex
