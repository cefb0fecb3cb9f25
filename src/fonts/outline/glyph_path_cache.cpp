/*
 * Keeps walked glyph outlines and replays them at a new origin. Entries hold a key and a range in
 * one shared node array, and a hash table of slots leads from key to entry. store fills the arrays
 * and publishes the entry in its slot last; place looks it up and hands its range to
 * placeGlyphSteps. Entries are never removed singly, only all at once, so probe chains have no
 * gaps.
 */
#include "fonts/outline/glyph_path_cache.h"

#include <cstring>

namespace vex {

namespace {

// Twice the glyph bound, a power of two: probes stay short at full load.
constexpr int32_t kSlots = 2 * GlyphPathCache::kMaxGlyphs;

uint32_t hashKey(const GlyphPathKey& k) {
  uint64_t h = static_cast<uint32_t>(k.code) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint32_t>(k.unicode) + 0x7F4A7C15ull + (h << 6) + (h >> 2);
  h ^= static_cast<uint32_t>(k.scaleX) + 0x9E3779B9ull + (h << 6) + (h >> 2);
  h ^= static_cast<uint32_t>(k.scaleY) + 0x85EBCA6Bull + (h << 6) + (h >> 2);
  h ^= k.style + 0xC2B2AE35ull + (h << 6) + (h >> 2);
  // Folds the upper half in, because the slot index uses only the lowest 11 bits.
  return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace

int32_t GlyphPathCache::find(const GlyphPathKey& key) const {
  if (slots_.size() != kSlots) return -1;
  // Ends without a counter: at most 1024 of the 2048 slots are filled, so a probe always reaches a
  // 0.
  for (uint32_t i = hashKey(key) & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
    const int32_t s = slots_[static_cast<int32_t>(i)];
    if (s == 0) return -1;
    if (entries_[s - 1].key == key) return s - 1;
  }
}

bool GlyphPathCache::place(const GlyphPathKey& key, Fixed26 x, Fixed26 y, PathData& path) const {
  const int32_t e = find(key);
  if (e < 0) return false;
  placeGlyphSteps(nodes_.data() + entries_[e].first, entries_[e].count, x, y, path);
  return true;
}

void GlyphPathCache::store(const GlyphPathKey& key, const PathData& steps) {
  const int32_t count = steps.nodes != nullptr ? steps.count : 0;
  if (count < 0 || count > kMaxNodes || find(key) >= 0) return;
  if (slots_.size() != kSlots) {
    slots_.clear();
    if (!slots_.reserve(kSlots)) return;
    for (int32_t i = 0; i < kSlots; ++i) (void)slots_.append(0);
  }
  // Must come before first is taken, as clearing moves it to 0. With 8000 nodes held, a glyph of
  // 200 would pass 8192 and empties the cache.
  if (entries_.size() >= kMaxGlyphs || int64_t{nodes_.size()} + count > kMaxNodes) clear();
  const int32_t first = nodes_.size();
  if (!nodes_.appendRange(steps.nodes, count)) return;
  if (!entries_.append(Entry{key, first, count})) {
    // Takes back the nodes that no entry refers to.
    nodes_.truncate(first);
    return;
  }
  uint32_t i = hashKey(key) & (kSlots - 1);
  while (slots_[static_cast<int32_t>(i)] != 0) i = (i + 1) & (kSlots - 1);
  // The size after the append is the new index + 1, so the first entry is stored as 1.
  slots_[static_cast<int32_t>(i)] = entries_.size();
}

void GlyphPathCache::clear() {
  entries_.truncate(0);
  nodes_.truncate(0);
  // Stale slots would point at entries that are gone.
  if (slots_.size() == kSlots) std::memset(slots_.data(), 0, sizeof(int32_t) * kSlots);
}

void placeGlyphSteps(const PathNode* steps, int32_t count, Fixed26 x, Fixed26 y, PathData& path) {
  auto px = [&](int32_t i) { return fixedWrapAdd(steps[i].x, x); };
  auto py = [&](int32_t i) { return fixedWrapAdd(steps[i].y, y); };
  int32_t i = 0;
  while (i < count) {
    switch (steps[i].type) {
      case PATH_MOVE:
        pathMoveTo(path, px(i), py(i));
        i += 1;
        break;
      case PATH_QUAD:
        // A curve takes one node per point and its type is read from the first; an incomplete one
        // at the end stops the replay.
        if (i + 1 >= count) return;
        pathQuadTo(path, px(i), py(i), px(i + 1), py(i + 1));
        i += 2;
        break;
      case PATH_CUBIC:
        if (i + 2 >= count) return;
        pathCurveTo(path, px(i), py(i), px(i + 1), py(i + 1), px(i + 2), py(i + 2));
        i += 3;
        break;
      case PATH_CLOSE:
        pathClose(path);
        i += 1;
        break;
      default:
        pathLineTo(path, px(i), py(i));
        i += 1;
        break;
    }
  }
}

}  // namespace vex
