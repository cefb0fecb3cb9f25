/*
 * Turns a simple font's Encoding into glyph names and then into text for each code.
 * readSimpleEncoding must run first, because mergeBase combines the base table and the Differences
 * it leaves in SimpleEncoding. The merged names, with the font's Unicode values, then feed
 * buildCodeTexts, which prefers a ToUnicode stream and falls back to encodedText code by code.
 * Texts are arrays of four units that end at the first zero or after the fourth unit.
 */
#include "fonts/simple/simple_encoding.h"

#include <cstring>

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "fonts/cmap/to_unicode_map.h"
#include "fonts/pdf/filter_input.h"
#include "fonts/tables/encodings.h"
#include "fonts/tables/glyph_names.h"

namespace vex {

namespace {

struct Simplification {
  uint16_t first;
  uint16_t last;
  uint32_t value;
  uint32_t length;
};

// Sorted by first; ranges disjoint. length 0/1: one unit, value + (u - first);
// 2/3: that many units, one per byte of value from the most significant.
const Simplification kTextSimplification[] = {
    {0x00A0, 0x00A0, 0x0020, 1}, {0x0152, 0x0152, 0x4F45, 2}, {0x0153, 0x0153, 0x6F65, 2},
    {0x02C6, 0x02C6, 0x005E, 1}, {0x02DA, 0x02DA, 0x00B0, 1}, {0x02DC, 0x02DC, 0x007E, 1},
    {0x2013, 0x2013, 0x00AD, 1}, {0x2014, 0x2014, 0x2D2D, 2}, {0x201E, 0x201E, 0x2C2C, 2},
    {0x2039, 0x2039, 0x003C, 1}, {0x203A, 0x203A, 0x003E, 1},
    {0x2044, 0x2044, 0x002F, 1}, {0x2122, 0x2122, 0x544D, 2}, {0x2212, 0x2212, 0x002D, 1},
    {0xF6F9, 0xF6F9, 0x004C, 1}, {0xF6FA, 0xF6FA, 0x4F45, 2}, {0xF6FC, 0xF6FC, 0x00B0, 1},
    {0xF6FD, 0xF6FD, 0x0053, 1}, {0xF6FE, 0xF6FE, 0x007E, 1}, {0xF6FF, 0xF6FF, 0x005A, 1},
    {0xF721, 0xF721, 0x0021, 1}, {0xF724, 0xF724, 0x0024, 1}, {0xF726, 0xF726, 0x0026, 1},
    {0xF730, 0xF739, 0x0030, 1}, {0xF73F, 0xF73F, 0x003F, 1}, {0xF761, 0xF77A, 0x0041, 1},
    {0xF7A1, 0xF7A2, 0x00A1, 1}, {0xF7BF, 0xF7BF, 0x00BF, 1}, {0xF7E0, 0xF7F6, 0x00C0, 1},
    {0xF7F8, 0xF7FE, 0x00D8, 1}, {0xF7FF, 0xF7FF, 0x0059, 1}, {0xFB00, 0xFB00, 0x6666, 2},
    {0xFB01, 0xFB01, 0x6669, 2}, {0xFB02, 0xFB02, 0x666C, 2}, {0xFB03, 0xFB03, 0x666669, 3},
    {0xFB04, 0xFB04, 0x66666C, 3},
};

}  // namespace

// False until mergeBase has filled names, even when Differences were already read.
bool SimpleEncoding::hasNames() const {
  for (const char* n : names) {
    if (n != nullptr) return true;
  }
  return false;
}

void readSimpleEncoding(PdfDocument* doc, const PdfDict* fontDict, bool trueType, SimpleEncoding* enc) {
  PdfValue value;
  resolveInto(doc, value.get(), dictFind(fontDict, "Encoding"));
  enc->valueKind = value->kind;
  // The name is kept even if no table matches it; baseTable then stays null and mergeBase uses the
  // caller's default.
  auto takeName = [enc](const char* name) {
    const size_t n = std::strlen(name);
    if (enc->encodingName.allocate(n + 1)) std::memcpy(enc->encodingName.get(), name, n + 1);
    enc->baseTable = encodingTableByName(name);
  };
  if (value->kind == KIND_NAME && value->name != nullptr) {
    takeName(value->name);
    return;
  }
  if (value->kind != KIND_DICT) return;
  PdfValue base;
  resolveInto(doc, base.get(), dictFind(value->dict, "BaseEncoding"));
  if (base->kind == KIND_NAME && base->name != nullptr) takeName(base->name);
  PdfValue diffs;
  resolveInto(doc, diffs.get(), dictFind(value->dict, "Differences"));
  if (diffs->kind != KIND_ARRAY) return;
  // With trueType, code 0 is out of range, so names that come before the first number are all
  // dropped; otherwise they are stored from code 0 on.
  const int32_t low = trueType ? 1 : 0;
  int64_t code = 0;
  for (int32_t i = 0; i < diffs->array->count; ++i) {
    PdfValue item;
    resolveInto(doc, item.get(), &diffs->array->items[i]);
    if (item->kind == KIND_INT) {
      // A number sets the code for the names that follow: [65 /B /C] puts B at 65 and C at 66. Any
      // integer is accepted here, as the range is tested before the code is used as an index.
      code = item->intValue;
    } else if (item->kind == KIND_NAME && item->name != nullptr) {
      // Outside the code range nothing is stored and the code stays where it
      // is, so the names up to the next number are dropped as well.
      if (code < low || code > 255) continue;
      const size_t n = std::strlen(item->name);
      // When a code is named twice, the later name replaces the earlier one.
      MemBlock<char>& slot = enc->differences[code];
      if (slot.allocate(n + 1)) std::memcpy(slot.get(), item->name, n + 1);
      ++code;
    }
  }
}

// Copies no strings: names[k] points into enc->differences or a base table, so enc must outlive
// every use of the names, and reading Differences into it again calls for another merge.
void mergeBase(SimpleEncoding* enc, const char* const* defaultBase) {
  const char* const* base = enc->baseTable != nullptr ? enc->baseTable : defaultBase;
  for (int32_t k = 0; k < 256; ++k) {
    if (enc->differences[k]) enc->names[k] = enc->differences[k].get();
    else enc->names[k] = base != nullptr ? base[k] : nullptr;
  }
}

// A binary search, which relies on the table staying sorted with disjoint ranges; an entry added
// out of order could hide others.
int32_t simplifiedText(uint32_t u, uint16_t out[4]) {
  int32_t lo = 0, hi = static_cast<int32_t>(sizeof kTextSimplification / sizeof kTextSimplification[0]) - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const Simplification& s = kTextSimplification[mid];
    if (u < s.first) {
      hi = mid - 1;
    } else if (u > s.last) {
      lo = mid + 1;
    } else {
      if (s.length <= 1) {
        // The offset within the range carries over: 0xF735 lies 5 past 0xF730 and gives 0x30 + 5 =
        // 0x35, the digit 5.
        out[0] = static_cast<uint16_t>(s.value + (u - s.first));
        out[1] = 0;
        return 1;
      }
      // Takes the bytes from the top: 0xFB03 has value 0x666669 and length 3, so shifts of 16, 8
      // and 0 give 0x66, 0x66, 0x69, "ffi". Length must stay at 3 or less to leave room for the
      // closing zero.
      for (uint32_t i = 0; i < s.length; ++i) out[i] = static_cast<uint16_t>((s.value >> (8 * (s.length - 1 - i))) & 0xFF);
      out[s.length] = 0;
      return static_cast<int32_t>(s.length);
    }
  }
  out[0] = static_cast<uint16_t>(u);
  out[1] = 0;
  return 1;
}

int32_t encodedText(uint32_t unicode, const char* name, uint16_t out[4]) {
  uint16_t named[4] = {};
  const int32_t n = glyphNameToText(name, named);
  // A name that yields a single unit does not override a known Unicode value; that value goes
  // through simplifiedText instead. Names of several letters win because one value cannot hold
  // them.
  if (n >= 2 || (n == 1 && unicode == 0)) {
    for (int32_t i = 0; i < 4; ++i) out[i] = named[i];
    return n;
  }
  if (unicode != 0) return simplifiedText(unicode, out);
  std::memset(out, 0, 4 * sizeof out[0]);
  return 0;
}

bool buildCodeTexts(PdfDocument* doc, const PdfDict* fontDict, const uint16_t codeUnicodes[256],
                    const char* const* names, uint16_t codeTexts[256][4]) {
  // Lets the loops below run without a name array; each code then depends on its Unicode value
  // alone.
  auto nameOf = [names](uint32_t code) { return names != nullptr ? names[code] : nullptr; };
  const PdfObject* toUnicode = dictFind(fontDict, "ToUnicode");
  if (toUnicode != nullptr) {
    ToUnicodeMap map;
    // A stream that fails to parse is treated like a missing one: control falls through to the
    // loop over the encoding, and the result is false.
    if (parseToUnicodeStream(doc, toUnicode, &map)) {
      for (uint32_t code = 0; code < 256; ++code) {
        int32_t n = 0;
        uint16_t text[4] = {};
        // A code the map leaves out reads as its glyph name does, as in a
        // font without a map; the code's own value would be some unrelated
        // character. Without a name it has no text here: the font decides
        // whether it reads as the code or as nothing (a code its program's
        // encoding leaves undefined).
        if (!map.lookup(code, text, &n)) n = encodedText(codeUnicodes[code], nameOf(code), text);
        // Clears the units past n, so that codeTextLength finds the end whatever the lookup left
        // in text.
        for (int32_t i = 0; i < 4; ++i) codeTexts[code][i] = i < n ? text[i] : 0;
      }
      map.clear();
      return true;
    }
  }
  for (uint32_t code = 0; code < 256; ++code) (void)encodedText(codeUnicodes[code], nameOf(code), codeTexts[code]);
  return false;
}

int32_t readCharCode(PdfDocument* doc, const PdfDict* fontDict, const char* key, int32_t fallback) {
  const PdfObject* v = dictFind(fontDict, key);
  if (v == nullptr) return fallback;
  // Keeps the low 16 bits, so a negative entry becomes a large code: -1 reads as 65535. Callers
  // must still limit the result before indexing arrays of 256 codes.
  return readIntValue(doc, v) & 0xFFFF;
}

// The bound is needed because a text of four units has no closing zero; it is tested before the
// unit is read.
int32_t codeTextLength(const uint16_t text[4]) {
  int32_t n = 0;
  while (n < 4 && text[n] != 0) ++n;
  return n;
}

}  // namespace vex
