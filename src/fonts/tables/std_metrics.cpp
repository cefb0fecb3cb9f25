/*
 * Builds one record per standard font on first use and answers width queries by glyph name. The
 * constructor threads each font's static width entries into hash chains through their own next
 * links, so the only allocation per font is its array of chain heads. A lookup repeats the same
 * hash and modulus, then compares names along one chain. After construction the chains are only
 * read.
 */
#include "fonts/tables/std_metrics.h"

#include <cstring>

#include "fonts/tables/encodings.h"

namespace vex {

namespace {

#include "fonts/tables/std_widths.inc"

// Wraps in 32 bits, which is harmless because building and lookup share this function. "AB" gives
// 65 * 17 + 66 = 1171.
uint32_t nameHash(const char* name) {
  uint32_t h = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) h = h * 17 + *p;
  return h;
}

// Takes the array by reference, so the count follows the included table and a plain pointer will
// not compile.
template <size_t N>
constexpr int32_t countOf(const StdWidthEntry (&)[N]) {
  return static_cast<int32_t>(N);
}

struct StdFontTable {
  StdFontMetrics fonts[kStdFontCount];

  StdFontTable() {
    struct Row {
      const char* name;
      const char* const* encoding;
      int16_t ascent, descent;
      StdWidthEntry* entries;
      int32_t count;
    };
    // Rows must stay in StdFontIndex order, since stdFontMetrics uses the index directly as the
    // position.
    const Row rows[kStdFontCount] = {
        {"Courier", standardEncodingTable, 629, -157, kWidths0, countOf(kWidths0)},
        {"Courier-Bold", standardEncodingTable, 629, -157, kWidths1, countOf(kWidths1)},
        {"Courier-BoldOblique", standardEncodingTable, 629, -157, kWidths2, countOf(kWidths2)},
        {"Courier-Oblique", standardEncodingTable, 629, -157, kWidths3, countOf(kWidths3)},
        {"Helvetica", standardEncodingTable, 718, -207, kWidths4, countOf(kWidths4)},
        {"Helvetica-Bold", standardEncodingTable, 718, -207, kWidths5, countOf(kWidths5)},
        {"Helvetica-BoldOblique", standardEncodingTable, 718, -207, kWidths6, countOf(kWidths6)},
        {"Helvetica-Oblique", standardEncodingTable, 718, -207, kWidths7, countOf(kWidths7)},
        {"Symbol", symbolEncodingTable, 1010, -293, kWidths8, countOf(kWidths8)},
        {"Times-Roman", standardEncodingTable, 683, -217, kWidths9, countOf(kWidths9)},
        {"Times-Bold", standardEncodingTable, 683, -217, kWidths10, countOf(kWidths10)},
        {"Times-BoldItalic", standardEncodingTable, 683, -217, kWidths11, countOf(kWidths11)},
        {"Times-Italic", standardEncodingTable, 683, -217, kWidths12, countOf(kWidths12)},
        // The record keeps the Mac Roman table, as the font's own names
        // ("a1" ...) are not an encoding of this engine.
        {"ZapfDingbats", macRomanEncodingTable, 820, -143, kWidths13, countOf(kWidths13)},
    };
    for (int32_t i = 0; i < kStdFontCount; ++i) {
      StdFontMetrics& f = fonts[i];
      const Row& r = rows[i];
      f.name = r.name;
      f.builtInEncoding = r.encoding;
      f.ascent = r.ascent;
      f.descent = r.descent;
      f.entries = r.entries;
      f.entryCount = r.count;
      // One bucket per entry keeps chains short, and the zeroed memory makes every chain start out
      // empty.
      f.buckets = static_cast<StdWidthEntry**>(memCalloc(static_cast<size_t>(r.count), sizeof(StdWidthEntry*)));
      // A failed allocation costs only this font its widths: the record keeps its other fields,
      // and stdGlyphWidth returns false on null buckets.
      if (f.buckets == nullptr) continue;
      for (int32_t k = 0; k < r.count; ++k) {
        StdWidthEntry* e = &r.entries[k];
        const uint32_t b = nameHash(e->glyphName) % static_cast<uint32_t>(r.count);
        // Pushes the entry at the head of its chain. With 10 entries, "A" hashes to 65 and goes to
        // bucket 5.
        e->next = f.buckets[b];
        f.buckets[b] = e;
      }
    }
  }

  ~StdFontTable() {
    for (int32_t i = kStdFontCount - 1; i >= 0; --i) {
      memFree(fonts[i].buckets);
      fonts[i].buckets = nullptr;  // the outline slots free themselves
    }
  }
};

// Built at its first use (thread-safe as a function-local static): a
// command that meets no standard font never pays for the chains.
StdFontTable& table() {
  static StdFontTable t;
  return t;
}

}  // namespace

StdFontMetrics* stdFontMetrics(int32_t index) {
  if (index < 0 || index >= kStdFontCount) return nullptr;
  return &table().fonts[index];
}

// The modulus must be the entryCount used when the chains were built, or names would be sought in
// the wrong bucket. On false, width is left untouched.
bool stdGlyphWidth(const StdFontMetrics* font, const char* glyphName, int32_t* width) {
  if (font == nullptr || glyphName == nullptr || font->buckets == nullptr || font->entryCount <= 0) return false;
  const uint32_t b = nameHash(glyphName) % static_cast<uint32_t>(font->entryCount);
  for (const StdWidthEntry* e = font->buckets[b]; e != nullptr; e = e->next) {
    if (std::strcmp(e->glyphName, glyphName) == 0) {
      *width = e->width;
      return true;
    }
  }
  return false;
}

}  // namespace vex
