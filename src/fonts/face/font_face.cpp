/*
 * Keeps one FreeType face open at a fixed pixel size and turns its glyphs into outline records
 * under a synthetic style. An opener resets the object and picks charmap and size, then
 * setFaceStyle sets the transform that FreeType applies on later loads. An outline request builds
 * a key from glyph and style, probes a hash index, and on a miss loads, emboldens and appends a
 * copy. Glyph loads overwrite the face's single slot, so each outline is copied out before the
 * next load.
 */
#include "fonts/face/font_face.h"

#include <cstring>
#include <new>
#include <utility>

#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include "base/io_stream.h"
#include "base/regular_file.h"
#include "fonts/sfnt/sfnt_file.h"

namespace vex {

namespace {

constexpr uint32_t kGsubAbsent = 0xFFFFFFFFu;

// The close comes first because it sets refCount to 0 and still needs the old handle. Writing
// gsub.version 0 lets loadFaceGsub try again for the new source.
void resetFace(FontFace* face) {
  closeFontFace(face);
  face->refCount = 1;
  face->italic = face->vertical = face->bold = face->verticalRequested = 0;
  face->owned = 0;
  face->hasUnicodeCharmap = 0;
  face->gsub.version = 0;
  face->path.reset();
  face->faceIndex = 0;
  face->memoryData = nullptr;
  face->memorySize = 0;
}

// With 256 pixels per em and 26.6 coordinates an em is 256 * 64 = 16384 units, which the bold
// strengths below rely on.
void afterOpen(FontFace* face) {
  face->hasUnicodeCharmap = FT_Select_Charmap(face->ftFace, FT_ENCODING_UNICODE) == 0;
  FT_Set_Pixel_Sizes(face->ftFace, 256, 256);
}

int32_t clampCoordinate(FT_Pos v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Copies a FreeType outline into our record, its arrays in `block`
// (points, contour ends, tags). False when the block cannot be allocated.
bool convertOutline(const FT_Outline* src, GlyphOutline* dst, MemBlock<uint8_t>* block) {
  dst->nContours = 0;
  dst->nPoints = 0;
  dst->points = nullptr;
  dst->tags = nullptr;
  dst->contourEnds = nullptr;
  block->reset();
  if (src == nullptr || src->n_contours <= 0 || src->n_points <= 0) return true;
  const size_t points = static_cast<size_t>(src->n_points);
  const size_t contours = static_cast<size_t>(src->n_contours);
  // Each point takes 8 bytes of coordinates and 1 tag, each contour 2 bytes, widest type first so
  // that every array is aligned. With 10 points and 2 contours the block is 94 bytes, contour ends
  // start at 80 and tags at 84.
  if (!block->allocate(9 * points + 2 * contours)) return false;
  uint8_t* b = block->get();
  dst->points = reinterpret_cast<int32_t*>(b);
  dst->contourEnds = reinterpret_cast<int16_t*>(b + 8 * points);
  dst->tags = b + 8 * points + 2 * contours;
  for (size_t i = 0; i < points; ++i) {
    dst->points[2 * i] = clampCoordinate(src->points[i].x);
    dst->points[2 * i + 1] = clampCoordinate(src->points[i].y);
    dst->tags[i] = static_cast<uint8_t>(src->tags[i]);
  }
  for (size_t i = 0; i < contours; ++i) dst->contourEnds[i] = src->contours[i];
  dst->nContours = src->n_contours;
  dst->nPoints = src->n_points;
  return true;
}

// Vertical changes the outline only through the italic shear, so upright glyphs share an entry in
// both directions. Glyph 36 in bold italic gives 0x01010024.
uint32_t styleKey(const FontFace* face, uint32_t glyph) {
  uint32_t key = glyph & 0xFFFF;
  if (face->bold) key |= kGlyphKeyBold;
  if (face->italic) {
    key |= kGlyphKeyItalic;
    if (face->verticalRequested) key |= kGlyphKeyVerticalShear;
  }
  return key;
}

uint32_t slotOf(uint32_t key, int32_t slots) { return (key * 0x9E3779B1u) & static_cast<uint32_t>(slots - 1); }

// Linear probing ends at an empty slot, and indexLastEntry keeps at least half of them empty, so a
// missing key cannot loop forever.
const GlyphOutline* findCached(const FontFace* face, uint32_t key) {
  if (face->cacheIndexSlots == 0) return nullptr;
  for (uint32_t i = slotOf(key, face->cacheIndexSlots);; i = (i + 1) & static_cast<uint32_t>(face->cacheIndexSlots - 1)) {
    const int32_t at = face->cacheIndex[i];
    if (at == 0) return nullptr;
    const GlyphCacheEntry& e = face->cache[at - 1];
    if (e.key == key) return &e.outline;
  }
}

void indexEntry(FontFace* face, int32_t entry) {
  const uint32_t key = face->cache[entry].key;
  uint32_t i = slotOf(key, face->cacheIndexSlots);
  while (face->cacheIndex[i] != 0) i = (i + 1) & static_cast<uint32_t>(face->cacheIndexSlots - 1);
  face->cacheIndex[i] = entry + 1;
}

// Indexes the last entry, doubling the slots when they would be more than
// half full. False (index left as it was) when the slots cannot be made.
bool indexLastEntry(FontFace* face) {
  const int32_t count = face->cache.size();
  // The first entry makes 256 slots; the 129th needs 258 and moves to 512. A rebuild reinserts
  // every entry, as the slot of a key depends on the mask.
  if (static_cast<int64_t>(count) * 2 > face->cacheIndexSlots) {
    int32_t slots = face->cacheIndexSlots == 0 ? 256 : face->cacheIndexSlots;
    while (static_cast<int64_t>(count) * 2 > slots) slots *= 2;
    MemBlock<int32_t> index;
    if (!index.allocate(static_cast<size_t>(slots))) return false;
    std::memset(index.get(), 0, static_cast<size_t>(slots) * sizeof(int32_t));
    face->cacheIndex = std::move(index);
    face->cacheIndexSlots = slots;
    for (int32_t i = 0; i < count; ++i) indexEntry(face, i);
    return true;
  }
  indexEntry(face, count - 1);
  return true;
}

// Loads the glyph into the slot: hinted first, unhinted when that fails.
bool loadScaled(FontFace* face, uint32_t glyph) {
  if (FT_Load_Glyph(face->ftFace, glyph, FT_LOAD_NO_BITMAP) == 0) return true;
  return FT_Load_Glyph(face->ftFace, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0;
}

bool slotHasOutline(const FontFace* face) {
  return face->ftFace->glyph != nullptr && face->ftFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

}  // namespace

void openFaceFromPath(FontFace* face, const char* path, int32_t faceIndex, FT_Library library, int32_t owned) {
  // This frees the stored path, so the path argument must not point into face->path.
  resetFace(face);
  face->faceIndex = faceIndex;
  // Only a regular file is opened: FreeType's open of a pipe's path would
  // wait for a writer forever.
  if (isRegularFile(path) && library != nullptr && FT_New_Face(library, path, faceIndex, &face->ftFace) == 0) {
    const size_t n = std::strlen(path);
    if (face->path.allocate(n + 1)) std::memcpy(face->path.get(), path, n + 1);
    afterOpen(face);
  } else {
    face->ftFace = nullptr;
  }
  face->owned = owned;
}

// FreeType and loadFaceGsub both read these bytes later, so the caller must keep them alive until
// the face is closed.
void openFaceFromMemory(FontFace* face, const uint8_t* bytes, int32_t size, FT_Library library) {
  resetFace(face);
  face->memoryData = bytes;
  face->memorySize = size;
  if (bytes != nullptr && size > 0 && library != nullptr &&
      FT_New_Memory_Face(library, bytes, size, 0, &face->ftFace) == 0) {
    afterOpen(face);
  } else {
    face->ftFace = nullptr;
  }
  face->owned = 1;
}

void clearGlyphCache(FontFace* face) {
  // Entries do not free their blocks themselves, and the points pointer is the start of the block.
  // The index goes too, since its slots name entries by position.
  for (GlyphCacheEntry& e : face->cache) memFree(e.outline.points);
  face->cache.clear();
  face->cacheIndex.reset();
  face->cacheIndexSlots = 0;
  face->cacheBytes = 0;
}

void closeFontFace(FontFace* face) {
  if (face->ftFace != nullptr) FT_Done_Face(face->ftFace);
  face->ftFace = nullptr;
  clearGlyphCache(face);
  face->scratchBlock.reset();
  face->scratch = GlyphOutline();
  face->refCount = 0;
  freeGsubTable(&face->gsub);
}

void setFaceStyle(FontFace* face, int32_t bold, int32_t italic, int32_t vertical) {
  if (face->ftFace == nullptr) return;
  if (face->italic == italic && face->verticalRequested == vertical && face->bold == bold) return;
  face->bold = bold;
  face->italic = italic;
  face->verticalRequested = vertical;
  face->vertical = vertical ? loadFaceGsub(face) : 0;
  FT_Matrix m;
  m.xx = 0x10000;
  m.yy = 0x10000;
  // x gains 0x3000 / 0x10000 = 0.1875 of y, so a point 256 pixels up moves 48 to the right. With
  // vertical requested the slant goes along y instead, whether or not a GSUB table was found.
  m.xy = italic && !vertical ? 0x3000 : 0;
  m.yx = italic && vertical ? -0x3000 : 0;
  FT_Set_Transform(face->ftFace, &m, nullptr);
}

int32_t loadFaceGsub(FontFace* face) {
  if (face->ftFace == nullptr) return 0;
  if (face->gsub.version != 0) return face->gsub.version != kGsubAbsent;
  // Marked absent before the attempt, so a failed open or a font without the table is not tried
  // again on each call.
  face->gsub.version = kGsubAbsent;
  FileStream file;
  MemoryStream memory(const_cast<uint8_t*>(face->memoryData), face->memorySize);
  IoStream* source = &memory;
  if (face->path && face->path.get()[0] != 0) {
    if (file.open(face->path.get(), 1) != 0) return 0;
    source = &file;
  }
  SfntFile sfnt;
  initSfntFile(&sfnt);
  (void)openSfntFile(&sfnt, source);
  (void)loadGsubTable(&sfnt, face->faceIndex, &face->gsub);
  clearSfntFile(&sfnt);
  file.close();
  return face->gsub.version != kGsubAbsent;
}

// The key is not looked up here, so callers do that first; a second entry under one key would stay
// hidden behind the first.
const GlyphOutline* cacheGlyphOutline(FontFace* face, uint32_t key, const FT_Outline* outline) {
  GlyphCacheEntry entry;
  entry.key = key;
  entry.outline.flags = 1;
  MemBlock<uint8_t> block;
  if (!convertOutline(outline, &entry.outline, &block)) entry.outline = GlyphOutline{0, 0, nullptr, nullptr, nullptr, 1};
  const size_t bytes = sizeof(GlyphCacheEntry) + (entry.outline.points != nullptr ? 9 * static_cast<size_t>(entry.outline.nPoints) + 2 * static_cast<size_t>(entry.outline.nContours) : 0);
  // Emptying comes before the append, so an outline larger than the whole limit is still stored,
  // alone.
  if (face->cacheBytes + bytes > face->cacheLimitBytes) clearGlyphCache(face);
  if (!face->cache.append(entry)) return nullptr;  // the block goes with `block`
  if (!indexLastEntry(face)) {
    face->cache.popBack();
    return nullptr;
  }
  (void)block.release();  // now owned by the cache entry (freed through its points pointer)
  face->cacheBytes += bytes;
  return &face->cache.back().outline;
}

const GlyphOutline* getFaceGlyphOutline(FontFace* face, uint32_t glyph) {
  if (face->ftFace == nullptr || glyph > 0xFFFF) return nullptr;
  const uint32_t key = styleKey(face, glyph);
  if (const GlyphOutline* hit = findCached(face, key)) return hit;
  // A glyph that cannot be loaded is cached as an empty outline, so the failure is not repeated on
  // the next request.
  if (!loadScaled(face, glyph) || !slotHasOutline(face)) return cacheGlyphOutline(face, key, nullptr);
  FT_Outline* o = &face->ftFace->glyph->outline;
  if (face->bold) FT_Outline_Embolden(o, 400);
  return cacheGlyphOutline(face, key, o);
}

const GlyphOutline* getFaceGlyphOutlineUnscaled(FontFace* face, uint32_t glyph) {
  if (face->ftFace == nullptr || glyph > 0xFFFF) return nullptr;
  const uint32_t key = styleKey(face, glyph) | kGlyphKeyUnscaled;
  if (const GlyphOutline* hit = findCached(face, key)) return hit;
  if (FT_Load_Glyph(face->ftFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0 || !slotHasOutline(face)) {
    return cacheGlyphOutline(face, key, nullptr);
  }
  FT_Outline* o = &face->ftFace->glyph->outline;
  // The scaled strength of 400 is carried over to font units: 2048 units per em give 50, and 1000
  // give 24 after truncation.
  if (face->bold) FT_Outline_Embolden(o, static_cast<FT_Pos>(face->ftFace->units_per_EM) * 400 / 16384);
  return cacheGlyphOutline(face, key, o);
}

const GlyphOutline* loadFaceGlyph(FontFace* face, uint32_t glyph, int32_t* bearings) {
  if (face->ftFace == nullptr) return nullptr;
  // A failed load gives null here, not a cached empty outline, and leaves bearings unwritten.
  if (!loadScaled(face, glyph) || !slotHasOutline(face)) return nullptr;
  FT_GlyphSlot slot = face->ftFace->glyph;
  bearings[0] = clampCoordinate(slot->metrics.horiBearingX);
  bearings[1] = clampCoordinate(slot->metrics.horiBearingY);
  if (face->bold) FT_Outline_Embolden(&slot->outline, 400);
  if (!convertOutline(&slot->outline, &face->scratch, &face->scratchBlock)) return nullptr;
  return &face->scratch;
}

Fixed26 faceGlyphAdvance(FontFace* face, uint32_t glyph) {
  if (face == nullptr || face->ftFace == nullptr || face->ftFace->units_per_EM == 0) return 0;
  FT_Fixed advance = 0;
  // FT_LOAD_NO_SCALE makes the advance font units; 1024 in a 2048-unit em becomes 1 << 25, half an
  // em.
  if (FT_Get_Advance(face->ftFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance) != 0 || advance <= 0)
    return 0;
  // Font units are at most 16 bits, so the shift stays far inside 64 bits.
  return static_cast<Fixed26>((static_cast<int64_t>(advance) << 26) / face->ftFace->units_per_EM);
}

}  // namespace vex
