/*
 * Builds small TrueType files as byte vectors, table by table. The glyph functions produce glyf
 * records for a caller to place in MiniFont::glyphs, build() writes the tables around them, and
 * collectionOf joins finished fonts into one file. build() does not check fields against each
 * other, so numberOfHMetrics, for instance, can promise more metrics than hmtx holds.
 */
#include "mini_font.h"

#include <algorithm>
#include <cstdio>

#include "sfnt_bytes.h"

namespace vex {

// The bounds come first because they precede the points in the record. At least one point is
// needed: an empty list would leave the bounds inside out and wrap the last point index.
std::vector<uint8_t> contourGlyph(const std::vector<std::array<int16_t, 3>>& points) {
  BeWriter w;
  int16_t x0 = 32767, y0 = 32767, x1 = -32768, y1 = -32768;
  for (const auto& p : points) {
    x0 = std::min(x0, p[0]), y0 = std::min(y0, p[1]), x1 = std::max(x1, p[0]), y1 = std::max(y1, p[1]);
  }
  w.u16(1).u16(static_cast<uint16_t>(x0)).u16(static_cast<uint16_t>(y0)).u16(static_cast<uint16_t>(x1));
  w.u16(static_cast<uint16_t>(y1));
  w.u16(static_cast<uint32_t>(points.size() - 1)).u16(0);
  // Only the on-curve bit is set. With the short and repeat bits clear, every point has its own
  // flag byte and every coordinate is a two-byte delta, all x before all y.
  for (const auto& p : points) w.b.push_back(p[2] ? 1 : 0);
  int16_t px = 0, py = 0;
  for (const auto& p : points) {
    w.u16(static_cast<uint16_t>(p[0] - px));
    px = p[0];
  }
  for (const auto& p : points) {
    w.u16(static_cast<uint16_t>(p[1] - py));
    py = p[1];
  }
  // Short loca stores half of each offset, so glyph lengths must be even. Four points make 34
  // bytes; five make 39 and get one byte of padding.
  if (w.b.size() % 2) w.b.push_back(0);
  return w.b;
}

// With x0 < x1 and y0 < y1 the points run clockwise, the TrueType direction for a filled contour.
std::vector<uint8_t> boxGlyph(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  return contourGlyph({{x0, y0, 1}, {x0, y1, 1}, {x1, y1, 1}, {x1, y0, 1}});
}

std::vector<uint8_t> compositeGlyph(const std::vector<MiniComponent>& parts) {
  BeWriter w;
  w.u16(0xFFFF).u16(0).u16(0).u16(1000).u16(1000);
  for (size_t i = 0; i < parts.size(); ++i) {
    const MiniComponent& c = parts[i];
    // 0x0002 makes the arguments an x, y offset, here 10, 20. Readers go on to another component
    // while 0x0020 is set, so the last one lacks it. The number of transform words must suit
    // c.flags: one for 0x0008, two for 0x0040, four for 0x0080.
    const uint16_t flags = static_cast<uint16_t>(c.flags | 0x0001 | 0x0002 | (i + 1 < parts.size() ? 0x0020 : 0));
    w.u16(flags).u16(c.glyph).u16(10).u16(20);
    for (uint16_t t : c.transform) w.u16(t);
  }
  return w.b;
}

std::vector<uint8_t> MiniFont::build() const {
  // Where n exceeds glyphs.size() the extra glyphs are empty; where it is smaller the later glyphs
  // are left out.
  const uint32_t n = numGlyphs >= 0 ? static_cast<uint32_t>(numGlyphs) : static_cast<uint32_t>(glyphs.size());
  SfntBuilder f;
  BeWriter head;
  head.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(0x000B).u16(unitsPerEm);
  head.u32(0).u32(0).u32(0).u32(0);
  for (int16_t v : box) head.u16(static_cast<uint16_t>(v));
  head.u16(0).u16(8).u16(2).u16(static_cast<uint16_t>(locFormat)).u16(0);
  f.table("head", head.b);

  BeWriter maxp;
  maxp.u32(0x00010000).u16(n).u16(maxPoints).u16(maxContours);
  for (int i = 0; i < 11; ++i) maxp.u16(i == 4 ? 2 : 0);
  f.table("maxp", maxp.b);

  const uint32_t longMetrics = numberOfHMetrics >= 0 ? static_cast<uint32_t>(numberOfHMetrics) : n;
  BeWriter hhea;
  hhea.u32(0x00010000).u16(static_cast<uint16_t>(ascender)).u16(static_cast<uint16_t>(descender));
  hhea.u16(static_cast<uint16_t>(lineGap));
  for (int i = 0; i < 12; ++i) hhea.u16(0);
  hhea.u16(longMetrics);
  f.table("hhea", hhea.b);

  BeWriter cmap;
  const bool with12 = !groups.empty();
  cmap.u16(cmapVersion).u16(with12 ? 2 : 1);
  cmap.u16(format0 ? 1 : 3).u16(format0 ? 0 : 1).u32(with12 ? 20 : 12);
  if (with12) cmap.u16(3).u16(10).u32(0);  // offset patched below
  BeWriter sub;
  if (format0) {
    sub.u16(0).u16(262).u16(0);
    for (int i = 0; i < 256; ++i) sub.b.push_back(i < static_cast<int>(format0Glyphs.size()) ? format0Glyphs[i] : 0);
  } else {
    std::vector<MiniSegment> segs = segments;
    // The closing segment maps 0xFFFF to glyph 0, since adding delta 1 wraps to zero.
    segs.push_back({0xFFFF, 0xFFFF, 1, 0});
    const uint32_t count = static_cast<uint32_t>(segs.size());
    sub.u16(4).u16(16 + 8 * count + 2 * static_cast<uint32_t>(glyphIdArray.size())).u16(0).u16(2 * count);
    sub.u16(2).u16(0).u16(2 * count - 2);
    for (const auto& s : segs) sub.u16(s.end);
    sub.u16(0);
    for (const auto& s : segs) sub.u16(s.start);
    for (const auto& s : segs) sub.u16(s.delta);
    // A rangeOffset counts bytes from its own word. With four segments, 6 in the second one skips
    // three words and lands on glyphIdArray[0].
    for (const auto& s : segs) sub.u16(s.rangeOffset);
    for (uint16_t g : glyphIdArray) sub.u16(g);
  }
  const uint32_t sub12At = static_cast<uint32_t>(cmap.size() + sub.size());
  if (with12) {
    // The second record's offset sits at byte 16: 4 of header, 8 for the first record, 4 for
    // platform and encoding.
    for (int i = 0; i < 4; ++i) cmap.b[16 + i] = static_cast<uint8_t>(sub12At >> (24 - 8 * i));
  }
  cmap.bytes(sub.b);
  if (with12) {
    cmap.u16(12).u16(0).u32(16 + 12 * static_cast<uint32_t>(groups.size())).u32(0);
    cmap.u32(static_cast<uint32_t>(groups.size()));
    for (const auto& g : groups) cmap.u32(g[0]).u32(g[1]).u32(g[2]);
  }
  f.table("cmap", cmap.b);

  if (withHmtx) {
    BeWriter hmtx;
    for (uint32_t g = 0; g < n; ++g) {
      const uint16_t adv = g < advances.size() ? advances[g] : 500;
      // Glyphs from longMetrics on store a side bearing alone and share the last advance.
      if (g < longMetrics) hmtx.u16(adv);
      // The side bearing is the glyph's xMin, as readers expect.
      const bool hasBox = g < glyphs.size() && glyphs[g].size() >= 10;
      hmtx.u16(hasBox ? static_cast<uint32_t>((glyphs[g][2] << 8) | glyphs[g][3]) : 0);
    }
    f.table("hmtx", hmtx.b);
  }

  BeWriter glyf, loca;
  // The loop runs once past the last glyph, because a glyph's length is the next offset minus its
  // own.
  for (uint32_t g = 0; g <= n; ++g) {
    if (locFormat == 1) {
      loca.u32(static_cast<uint32_t>(glyf.size()));
    } else {
      loca.u16(static_cast<uint32_t>(glyf.size() / 2));
    }
    if (g < n && g < glyphs.size()) glyf.bytes(glyphs[g]);
  }
  if (withLoca) f.table("loca", loca.b);
  f.table("glyf", glyf.b);

  if (withName) {
    NameTableBuilder name;
    const int platform = windowsNames ? 3 : 1, encoding = windowsNames ? 1 : 0, language = windowsNames ? 0x409 : 0;
    auto text = [&](const std::string& s) { return windowsNames ? utf16be(s) : bytesOf(s); };
    name.add(platform, encoding, language, 6, text(postScriptName));
    name.add(platform, encoding, language, 1, text("Mini Font"));
    if (withStyle) name.add(platform, encoding, language, 2, text(style));
    name.add(platform, encoding, language, 4, text("Mini Font " + style));
    f.table("name", name.build());
  }
  for (int i = 0; i < extraTables; ++i) {
    char tag[5];
    std::snprintf(tag, sizeof tag, "X%03d", i);
    f.table(tag, {1, 2, 3, 4, 5, 6, 7, static_cast<uint8_t>(i)});
  }
  return f.build();
}

std::vector<uint8_t> collectionOf(const std::vector<std::vector<uint8_t>>& fonts) {
  // Each font's table offsets move by where the font lands.
  BeWriter w;
  w.tag("ttcf").u32(0x00010000).u32(static_cast<uint32_t>(fonts.size()));
  const size_t headerSize = 12 + 4 * fonts.size();
  size_t at = headerSize;
  std::vector<size_t> starts;
  for (const auto& f : fonts) {
    starts.push_back(at);
    w.u32(static_cast<uint32_t>(at));
    at += (f.size() + 3) & ~size_t{3};
  }
  for (size_t k = 0; k < fonts.size(); ++k) {
    std::vector<uint8_t> f = fonts[k];
    const uint32_t numTables = (f[4] << 8) | f[5];
    for (uint32_t i = 0; i < numTables; ++i) {
      // Directory records start at byte 12, take 16 bytes each and hold the table offset at byte
      // 8. Those offsets count from the start of the whole file, hence the shift by starts[k].
      const size_t r = 12 + 16 * i + 8;
      uint32_t off = (static_cast<uint32_t>(f[r]) << 24) | (f[r + 1] << 16) | (f[r + 2] << 8) | f[r + 3];
      off += static_cast<uint32_t>(starts[k]);
      for (int b = 0; b < 4; ++b) f[r + b] = static_cast<uint8_t>(off >> (24 - 8 * b));
    }
    // The padding must match the rounding of `at` above. With two fonts the header is 20 bytes, so
    // a first font of 1001 bytes fills 1004 and the second starts at 1024.
    w.bytes(f);
    while (w.size() % 4) w.b.push_back(0);
  }
  return w.b;
}

}  // namespace vex
