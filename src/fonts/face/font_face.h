// One FreeType face at 256 x 256 pixels per em: opened from a font file or
// from a font program in memory, with synthetic bold, italic and vertical
// style, a cache of glyph outlines in our own record, and the face's GSUB
// table loaded the first time vertical style is asked for.
#pragma once

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/fixed26.h"
#include "base/grow_array.h"
#include "base/mem_block.h"
#include "fonts/gsub/gsub_table.h"

namespace vex {

// A glyph outline: contours of on-curve points (tag bit 0 set) and control
// points (bit 1 clear quadratic, set cubic), in 26.6 units at 256 pixels per
// em (font units for unscaled outlines). Converted point by point from
// FreeType's outline, whose coordinates are wider here.
struct GlyphOutline {
  int16_t nContours = 0;
  int16_t nPoints = 0;
  int32_t* points = nullptr;  // nPoints pairs x, y
  uint8_t* tags = nullptr;
  int16_t* contourEnds = nullptr;
  int32_t flags = 0;
};

// Cache key: glyph in bits 0-15, bold bit 16, italic bit 24, and beside them
// what else changes the outline: the vertical shear (italic with vertical
// requested) and unscaled loading.
constexpr uint32_t kGlyphKeyBold = 1u << 16;
constexpr uint32_t kGlyphKeyItalic = 1u << 24;
constexpr uint32_t kGlyphKeyVerticalShear = 1u << 25;
constexpr uint32_t kGlyphKeyUnscaled = 1u << 26;

struct GlyphCacheEntry {
  uint32_t key = 0;
  GlyphOutline outline;  // arrays in one block: points, contour ends, tags
};

// What one face's cache may hold (entries and their blocks) before it is
// emptied and filled again; outlines are 9 bytes a point, so this is some
// thousands of glyphs.
constexpr size_t kGlyphCacheMaxBytes = size_t(8) << 20;

class FontFace {
 public:
  FontFace() = default;
  ~FontFace() { closeFontFace(this); }
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  int32_t refCount = 0;
  int32_t italic = 0;
  int32_t vertical = 0;  // 1 only when vertical was asked for and a GSUB table was found
  int32_t bold = 0;
  int32_t verticalRequested = 0;  // chooses the italic shear
  int32_t owned = 0;
  int32_t hasUnicodeCharmap = 0;
  FT_Face ftFace = nullptr;
  GsubTable gsub;  // version word: 0 not tried, 0xFFFFFFFF tried and absent
  MemBlock<char> path;  // the font file path (full length), null for memory faces
  int32_t faceIndex = 0;
  GrowArray<GlyphCacheEntry> cache;
  // Open-addressed index over cache: entry index + 1 per slot, 0 empty; a
  // power-of-two slot count at least twice the entries.
  MemBlock<int32_t> cacheIndex;
  int32_t cacheIndexSlots = 0;
  size_t cacheBytes = 0;  // entries plus their blocks
  size_t cacheLimitBytes = kGlyphCacheMaxBytes;
  const uint8_t* memoryData = nullptr;  // not owned
  int32_t memorySize = 0;
  // The last uncached load's outline (loadFaceGlyph), valid until the next.
  GlyphOutline scratch;
  MemBlock<uint8_t> scratchBlock;

  const char* pathText() const { return path ? path.get() : ""; }
  friend void closeFontFace(FontFace* face);
};

// Open a face. The object is valid whatever happens; ftFace stays null when
// FreeType could not open the source.
void openFaceFromPath(FontFace* face, const char* path, int32_t faceIndex, FT_Library library, int32_t owned);
void openFaceFromMemory(FontFace* face, const uint8_t* bytes, int32_t size, FT_Library library);
// Releases the FreeType face, the cache and the GSUB table; refCount 0.
void closeFontFace(FontFace* face);
// Frees every cached outline (the face stays open).
void clearGlyphCache(FontFace* face);

void setFaceStyle(FontFace* face, int32_t bold, int32_t italic, int32_t vertical);
// 1 when the face has a GSUB table (read once, on the first call).
int32_t loadFaceGsub(FontFace* face);

// The cached outline of a glyph at 256 pixels per em in the current style.
const GlyphOutline* getFaceGlyphOutline(FontFace* face, uint32_t glyph);
// The same in font units (for subsetting); cached apart from the scaled one.
const GlyphOutline* getFaceGlyphOutlineUnscaled(FontFace* face, uint32_t glyph);
// Loads without caching; the glyph's horizontal bearing X and Y (26.6) go
// into bearings[0..1].
const GlyphOutline* loadFaceGlyph(FontFace* face, uint32_t glyph, int32_t* bearings);
// The advance width of a glyph in ems (unscaled, unhinted), 0 when the face
// has none for it.
Fixed26 faceGlyphAdvance(FontFace* face, uint32_t glyph);
// Appends a copy of a FreeType outline under key; null when the cache
// cannot grow. A cache that would pass cacheLimitBytes is emptied first, so an
// outline pointer is good only until the next outline call on the face.
const GlyphOutline* cacheGlyphOutline(FontFace* face, uint32_t key, const FT_Outline* outline);

}  // namespace vex
