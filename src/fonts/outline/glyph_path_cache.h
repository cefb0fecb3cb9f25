// Glyph outlines already walked into path steps at one size, kept per font,
// so that a glyph shown again at that size is placed without reading and
// walking its outline again. The steps are kept at origin (0, 0); placing
// them adds the glyph origin as the walk itself does, so a placed glyph is
// the same path, node for node, as a freshly walked one.
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/grow_array.h"
#include "base/path.h"

namespace vex {

// What makes a walked glyph: the code and Unicode value asked for, the scale
// of one em (text space) and the font's style bits, which pick the face's
// synthetic bold, italic and vertical forms.
struct GlyphPathKey {
  int32_t code = 0;
  int32_t unicode = 0;
  Fixed26 scaleX = 0;
  Fixed26 scaleY = 0;
  uint32_t style = 0;
  bool operator==(const GlyphPathKey&) const = default;
};

// Bounded: at most kMaxGlyphs glyphs and kMaxNodes path nodes (about 250 KB
// a font with the tables); a glyph that would pass either bound empties the
// cache first (a glyph of more nodes than the whole bound is not kept).
class GlyphPathCache {
 public:
  static constexpr int32_t kMaxGlyphs = 1024;
  static constexpr int32_t kMaxNodes = 8192;

  GlyphPathCache() = default;
  GlyphPathCache(const GlyphPathCache&) = delete;
  GlyphPathCache& operator=(const GlyphPathCache&) = delete;

  // Appends the kept steps of the glyph to path, moved by (x, y); false when
  // the glyph is not kept.
  bool place(const GlyphPathKey& key, Fixed26 x, Fixed26 y, PathData& path) const;
  // Keeps the steps of a walk made at origin (0, 0) with its close steps
  // recorded (GlyphPathBuilder::recordCloses). Nothing is kept when memory
  // runs short.
  void store(const GlyphPathKey& key, const PathData& steps);
  void clear();

  int32_t glyphCount() const { return entries_.size(); }
  int32_t nodeCount() const { return nodes_.size(); }

 private:
  struct Entry {
    GlyphPathKey key;
    int32_t first;
    int32_t count;
  };
  // Index + 1 of an entry in slots_ (open addressing, 0 = free); -1 when the
  // key is not kept.
  int32_t find(const GlyphPathKey& key) const;

  GrowArray<Entry> entries_;
  GrowArray<int32_t> slots_;
  GrowArray<PathNode> nodes_;
};

// Appends recorded steps (nodes of a walk at origin with its close steps)
// to path through the path appenders, every point moved by (x, y): the same
// calls, and so the same nodes and box, as the walk made at that origin.
void placeGlyphSteps(const PathNode* steps, int32_t count, Fixed26 x, Fixed26 y, PathData& path);

}  // namespace vex
