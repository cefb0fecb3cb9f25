// Small made-up TrueType fonts for the subsetter tests: a few glyphs (simple
// boxes, composites), a chosen cmap, metrics and names, with every field the
// tests break open to change.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vex {

struct MiniSegment {
  uint16_t start, end, delta, rangeOffset;
};

struct MiniFont {
  uint16_t unitsPerEm = 1000;
  int16_t locFormat = 1;
  std::vector<std::vector<uint8_t>> glyphs;  // glyph data, one per glyph id
  std::vector<uint16_t> advances;            // one per glyph (missing: 500)
  int numberOfHMetrics = -1;                 // -1: one per glyph
  int numGlyphs = -1;                        // -1: glyphs.size()
  int16_t ascender = 800, descender = -200, lineGap = 90;
  std::array<int16_t, 4> box{{-50, -200, 950, 800}};
  // cmap: format 4 (3,1) unless format0 is set; format 12 (3,10) when groups.
  std::vector<MiniSegment> segments;  // without the closing 0xFFFF segment
  std::vector<uint16_t> glyphIdArray;
  bool format0 = false;
  std::vector<uint8_t> format0Glyphs;  // 256
  std::vector<std::array<uint32_t, 3>> groups;
  uint16_t cmapVersion = 0;
  // name: Macintosh records unless windowsNames.
  std::string postScriptName = "Mini-Font";
  std::string style = "Regular";
  bool windowsNames = false;
  bool withName = true;
  bool withStyle = true;
  bool withHmtx = true;
  bool withLoca = true;
  int extraTables = 0;  // copied tables "X000".. of 8 bytes
  uint16_t maxPoints = 4, maxContours = 1;

  std::vector<uint8_t> build() const;
};

// A one-contour box glyph of on-curve points.
std::vector<uint8_t> boxGlyph(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
// A glyph of one contour with the given points {x, y, on} (coordinates as
// two-byte values).
std::vector<uint8_t> contourGlyph(const std::vector<std::array<int16_t, 3>>& points);
// A composite of components {glyph, flags beyond the argument words,
// transform words}; ARG_1_AND_2_ARE_WORDS and MORE_COMPONENTS are set here.
struct MiniComponent {
  uint16_t glyph;
  uint16_t flags;  // 0x0008, 0x0040 or 0x0080 for a transform
  std::vector<uint16_t> transform;
};
std::vector<uint8_t> compositeGlyph(const std::vector<MiniComponent>& parts);

// A "ttcf" collection of the given fonts (each font's tables kept whole).
std::vector<uint8_t> collectionOf(const std::vector<std::vector<uint8_t>>& fonts);

}  // namespace vex
