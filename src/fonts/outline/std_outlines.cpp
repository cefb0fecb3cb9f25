#include "fonts/outline/std_outlines.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "base/regular_file.h"
#include "fonts/outline/std_font_files.h"

#include "fonts/tables/std_metrics.h"

namespace vex {

namespace {

// Outline files are a few hundred kilobytes; anything larger is not one.
constexpr long kMaxFileSize = 64 << 20;

uint16_t u16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool readFile(const char* path, MemBlock<uint8_t>* data, size_t* size) {
  // A pipe's open would wait for a writer for good: only regular files.
  if (!isRegularFile(path)) return false;
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long n = ok ? std::ftell(f) : -1;
  ok = ok && n > 0 && n <= kMaxFileSize && std::fseek(f, 0, SEEK_SET) == 0 &&
       data->allocate(static_cast<size_t>(n)) && std::fread(data->get(), 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
  std::fclose(f);
  *size = ok ? static_cast<size_t>(n) : 0;
  return ok;
}

// One glyph at offset: its block (contour ends, tags, then the points at the
// next multiple of 4) and record. False when the glyph does not lie within
// the file or its contour ends do not fit its points.
bool readGlyph(const uint8_t* file, size_t size, uint32_t offset, GlyphOutline* g, MemBlock<uint8_t>* block) {
  *g = GlyphOutline{};
  if (offset == 0) return true;
  if (static_cast<uint64_t>(offset) + 4 > size) return false;
  const int16_t nContours = static_cast<int16_t>(u16At(file + offset));
  const int16_t nPoints = static_cast<int16_t>(u16At(file + offset + 2));
  if (nContours < 0 || nPoints < 0) return false;
  if (nContours == 0 || nPoints == 0) return true;
  const uint64_t need = 4 + 2ull * nContours + nPoints + 8ull * nPoints;
  if (offset + need > size) return false;
  const size_t pointsAt = (static_cast<size_t>(nPoints) + 2 * static_cast<size_t>(nContours) + 3) & ~size_t{3};
  if (!block->allocate(pointsAt + 8 * static_cast<size_t>(nPoints))) return false;
  uint8_t* b = block->get();
  const uint8_t* p = file + offset + 4;
  g->contourEnds = reinterpret_cast<int16_t*>(b);
  for (int32_t i = 0; i < nContours; ++i, p += 2) {
    const int16_t end = static_cast<int16_t>(u16At(p));
    if (end < 0 || end >= nPoints || (i > 0 && end <= g->contourEnds[i - 1])) return false;
    g->contourEnds[i] = end;
  }
  g->tags = b + 2 * static_cast<size_t>(nContours);
  std::memcpy(g->tags, p, static_cast<size_t>(nPoints));
  p += nPoints;
  g->points = reinterpret_cast<int32_t*>(b + pointsAt);
  for (int32_t i = 0; i < 2 * nPoints; ++i, p += 4) g->points[i] = static_cast<int32_t>(u32At(p));
  g->nContours = nContours;
  g->nPoints = nPoints;
  return true;
}

bool parseFile(const uint8_t* file, size_t size, StdOutlineSlot* slot) {
  if (size < 2) return false;
  const uint32_t charCount = u16At(file);
  size_t at = 2;
  if (at + 8ull * charCount + 2 > size) return false;
  if (!slot->charMap.allocate(charCount)) return false;
  for (uint32_t i = 0; i < charCount; ++i, at += 8) {
    slot->charMap[i] = StdCharEntry{static_cast<int32_t>(u32At(file + at)), u16At(file + at + 4), 0};
  }
  slot->charCount = static_cast<int32_t>(charCount);
  const uint32_t glyphCount = u16At(file + at);
  at += 2;
  if (glyphCount == 0 || at + 8ull * glyphCount > size) return false;
  if (!slot->keys.allocate(glyphCount) || !slot->glyphs.allocate(glyphCount) || !slot->blocks.reserve(glyphCount))
    return false;
  for (uint32_t i = 0; i < glyphCount; ++i, at += 8) {
    slot->keys[i] = static_cast<int16_t>(u16At(file + at));
    MemBlock<uint8_t> block;
    if (!readGlyph(file, size, u32At(file + at + 4), &slot->glyphs[i], &block)) return false;
    if (!slot->blocks.append(std::move(block))) return false;
  }
  slot->glyphCount = static_cast<int32_t>(glyphCount);
  return true;
}

void clearSlot(StdOutlineSlot* slot) {
  slot->charMap.reset();
  slot->charCount = 0;
  slot->keys.reset();
  slot->glyphs.reset();
  slot->blocks.clear();
  slot->glyphCount = 0;
}

// The deferred folder and which slots were already tried from it.
struct DeferredDir {
  std::mutex lock;
  std::string dir;
  bool tried[kStdFontFileCount] = {};
};

DeferredDir& deferred() {
  static DeferredDir d;
  return d;
}

// Reads the file into the slot; the caller holds the deferred lock.
int32_t loadSlot(int32_t index, const char* path) {
  StdFontMetrics* font = stdFontMetrics(index);
  if (font == nullptr) return 0;
  StdOutlineSlot* slot = &font->outline;
  if (slot->loaded()) return 1;
  if (path == nullptr) return 0;
  MemBlock<uint8_t> data;
  size_t size = 0;
  if (!readFile(path, &data, &size)) return 0;
  if (!parseFile(data.get(), size, slot)) {
    clearSlot(slot);
    return 0;
  }
  return 1;
}

}  // namespace

// Both take the lock of deferred loading, so an application loading or
// unloading a slot never meets a page parsing the same slot.
int32_t loadStdFontOutlines(int32_t index, const char* path) {
  std::lock_guard<std::mutex> hold(deferred().lock);
  return loadSlot(index, path);
}

void unloadStdFontOutlines(int32_t index) {
  std::lock_guard<std::mutex> hold(deferred().lock);
  StdFontMetrics* font = stdFontMetrics(index);
  if (font != nullptr) clearSlot(&font->outline);
}

void deferStdFontOutlineDir(const char* dir) {
  DeferredDir& d = deferred();
  std::lock_guard<std::mutex> hold(d.lock);
  d.dir = dir != nullptr ? dir : "";
  for (bool& t : d.tried) t = false;
}

void requireStdFontOutlines(int32_t index) {
  if (index < 0 || index >= kStdFontFileCount) return;
  DeferredDir& d = deferred();
  // The lock also orders the slot's filling before every later reader that
  // went through here.
  std::lock_guard<std::mutex> hold(d.lock);
  if (d.tried[index] || d.dir.empty()) return;
  d.tried[index] = true;
  const std::string path = d.dir + "/" + stdFontFiles()[index].fileName;
  (void)loadSlot(index, path.c_str());
}

uint16_t stdOutlineKey(const StdOutlineSlot* slot, uint32_t character) {
  if (slot == nullptr || !slot->loaded()) return 0;
  int32_t lo = 0, hi = slot->charCount - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const uint32_t c = static_cast<uint32_t>(slot->charMap[mid].character);
    if (c == character) return slot->charMap[mid].key;
    if (character < c) hi = mid - 1;
    else lo = mid + 1;
  }
  return 0;
}

const GlyphOutline* stdOutlineGlyph(const StdOutlineSlot* slot, uint16_t key) {
  if (slot == nullptr || !slot->loaded()) return nullptr;
  // The keys are searched over the character count, bounded by the glyphs
  // the file holds.
  int32_t lo = 0, hi = (slot->charCount < slot->glyphCount ? slot->charCount : slot->glyphCount) - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const uint16_t k = static_cast<uint16_t>(slot->keys[mid]);
    if (k == key) return &slot->glyphs[mid];
    if (key < k) hi = mid - 1;
    else lo = mid + 1;
  }
  return nullptr;
}

}  // namespace vex
