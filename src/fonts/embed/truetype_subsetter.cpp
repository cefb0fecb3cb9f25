#include "fonts/embed/truetype_subsetter.h"

#include <cstring>
#include <new>

#include "base/mem.h"
#include "fonts/embed/subset_glyphs.h"
#include "fonts/sfnt/big_endian.h"

namespace vex {

namespace {

constexpr uint32_t kMaxCompositeBytes = 65536;

}  // namespace

void TrueTypeSubsetter::clearFields() {
  std::memset(fontName, 0, sizeof fontName);
  ascent = descent = 0;
  winAscent = winDescent = 0;
  lineGap = vertAscent = vertDescent = italicAngle = 0;
  flags = 0;
  for (float& v : fontBox) v = 0;
  stemWidth = 0;
  defaultWidth = 0;
  xHeight = capHeight = 0;
  tables = nullptr;
  loadCode = 0;
}

Status TrueTypeSubsetter::init() {
  release();
  clearFields();
  flags = 32;
  tables = new (std::nothrow) SubsetTables();
  return tables != nullptr ? Status::ok : Status::noMemory;
}

void TrueTypeSubsetter::release() {
  delete tables;
  tables = nullptr;
}

Status TrueTypeSubsetter::finishLoad(int32_t code) {
  loadCode = code;
  if (code == kSubsetLoaded) return Status::ok;
  release();
  return Status::damaged;
}

uint16_t TrueTypeSubsetter::glyphForCharCmap(uint16_t code) const {
  if (tables == nullptr) return 0;
  const SubsetCmap4& c = tables->cmap4;
  uint32_t glyph = 0;
  if (c.format == 0) {
    if (c.glyphIdCount == 256) glyph = c.glyphIdArray[code & 0xFF];
  } else if (c.format == 4) {
    const uint32_t segCount = c.segCountX2 / 2u;
    // The first segment whose end is at or above the code.
    uint32_t seg = 0;
    if (c.endsAscending) {
      uint32_t hi = segCount;
      while (seg < hi) {
        const uint32_t mid = seg + (hi - seg) / 2;
        if (c.endCode[mid] < code) {
          seg = mid + 1;
        } else {
          hi = mid;
        }
      }
    } else {
      while (seg < segCount && c.endCode[seg] < code) ++seg;
    }
    if (seg == segCount || code < c.startCode[seg]) return 0;
    if (c.idRangeOffset[seg] == 0) {
      glyph = (code + c.idDelta[seg]) & 0xFFFFu;
    } else {
      // idRangeOffset counts bytes from its own slot: past the rest of the
      // idRangeOffset array, into the glyph array.
      const int64_t index = c.idRangeOffset[seg] / 2 + static_cast<int64_t>(code - c.startCode[seg]) -
                            static_cast<int64_t>(segCount - seg);
      if (index < 0 || index >= c.glyphIdCount) return 0;
      glyph = (c.glyphIdArray[index] + c.idDelta[seg]) & 0xFFFFu;
    }
  }
  // A glyph id the font does not have is no glyph.
  return glyph < tables->numGlyphs ? static_cast<uint16_t>(glyph) : 0;
}

uint16_t TrueTypeSubsetter::glyphForChar(uint32_t code) const {
  if (tables == nullptr || tables->cmap12.format != 12) return 0;
  const SubsetCmap12& c = tables->cmap12;
  uint32_t lo = 0, hi = c.numGroups;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (c.groups[mid].endCharCode < code) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == c.numGroups || code < c.groups[lo].startCharCode) return 0;
  const uint64_t glyph = static_cast<uint64_t>(c.groups[lo].startGlyphID) + (code - c.groups[lo].startCharCode);
  return glyph < tables->numGlyphs ? static_cast<uint16_t>(glyph) : 0;
}

uint16_t TrueTypeSubsetter::glyphForCodePoint(uint32_t code) const {
  const uint16_t g = glyphForChar(code);
  // Past the basic plane only the 32-bit groups answer: the 16-bit mapping
  // of the code's low bits would be another character's glyph.
  if (g != 0 || code > 0xFFFF) return g;
  return glyphForCharCmap(static_cast<uint16_t>(code));
}

bool TrueTypeSubsetter::isGlyphUsed(uint16_t glyph) const {
  return tables != nullptr && tables->usedGlyphs && glyph < tables->numGlyphs && tables->usedGlyphs[glyph] != 0;
}

// Flags a glyph and, when it is composite, every glyph it is built from, to
// any depth: a nested composite whose parts stayed unflagged would lose
// them in the subset. Each glyph is walked once, when it is first flagged,
// so the walk ends whatever the components say.
void TrueTypeSubsetter::markGlyphUsed(uint16_t glyph) {
  if (tables == nullptr || !tables->usedGlyphs || glyph >= tables->numGlyphs || tables->usedGlyphs[glyph] != 0) {
    return;
  }
  GrowArray<uint16_t> pending;
  tables->usedGlyphs[glyph] = 1;
  if (!pending.append(glyph)) return;
  MemBlock<uint8_t> data;
  while (!pending.empty()) {
    const uint16_t g = pending.back();
    pending.popBack();
    uint64_t at;
    uint32_t length;
    if (!subsetGlyphRange(tables, g, &at, &length) || length < 10) continue;
    // Real composites list their components in far less; the cap keeps
    // hostile offsets from making every walk read megabytes.
    if (length > kMaxCompositeBytes) length = kMaxCompositeBytes;
    if (!data.allocate(length) || !readAt(tables->source, static_cast<int64_t>(at), data.get(), length)) continue;
    if (static_cast<int16_t>(be16(data.get())) != -1) continue;
    uint32_t pos = 10;
    for (;;) {
      if (pos + 4 > length) break;
      const uint16_t flags = be16(data.get() + pos);
      const uint16_t component = be16(data.get() + pos + 2);
      pos += 4 + ((flags & 0x0001) ? 4 : 2);
      if (flags & 0x0008) {
        pos += 2;
      } else if (flags & 0x0040) {
        pos += 4;
      } else if (flags & 0x0080) {
        pos += 8;
      }
      if (component != 0 && component < tables->numGlyphs && tables->usedGlyphs[component] == 0) {
        tables->usedGlyphs[component] = 1;
        if (!pending.append(component)) return;
      }
      if (!(flags & 0x0020)) break;
    }
  }
}

void TrueTypeSubsetter::markCharUsed(uint32_t code) { markGlyphUsed(glyphForCodePoint(code)); }

uint8_t* TrueTypeSubsetter::usedGlyphBits() const {
  if (tables == nullptr || !tables->usedGlyphs) return nullptr;
  uint8_t* bits = static_cast<uint8_t*>(memCalloc(8192, 1));
  if (bits == nullptr) return nullptr;
  for (uint32_t g = 0; g < tables->numGlyphs; ++g) {
    if (tables->usedGlyphs[g] != 0) bits[g / 8] |= static_cast<uint8_t>(0x80u >> (g % 8));
  }
  return bits;
}

uint16_t TrueTypeSubsetter::advanceWidth(uint16_t glyph, uint32_t style) const {
  const uint16_t extra = (style & 0x11) == 1 ? 40 : 0;
  if (tables == nullptr || glyph >= tables->numGlyphs || !tables->hMetrics) return defaultWidth + extra;
  // Kept below 32768 so that a signed reading of the width stays right.
  const int64_t w = scaleToThousandths(tables->hMetrics[glyph].advance, tables->head.unitsPerEm) + extra;
  return static_cast<uint16_t>(w > 32767 ? 32767 : w);
}

uint16_t TrueTypeSubsetter::verticalAdvance(uint16_t glyph, uint32_t style) {
  const uint16_t extra = (style & 1) ? 40 : 0;
  markGlyphUsed(glyph);
  if (tables == nullptr || !tables->vMetrics) return 1000;
  if (glyph >= tables->numGlyphs) return 1000 + extra;
  const int64_t h = scaleToThousandths(tables->vMetrics[glyph].advance, tables->head.unitsPerEm) + extra;
  return static_cast<uint16_t>(h > 32767 ? 32767 : h);
}

bool subsetGlyphRange(const SubsetTables* t, uint32_t glyph, uint64_t* fileOffset, uint32_t* length) {
  if (t == nullptr || glyph >= t->numGlyphs || !t->glyphOffsets || t->glyfOffset == 0) return false;
  const uint64_t scale = t->head.indexToLocFormat == 0 ? 2 : 1;
  const uint64_t start = t->glyphOffsets[glyph] * scale, end = t->glyphOffsets[glyph + 1] * scale;
  if (end < start || end > t->glyfLength) return false;
  *fileOffset = t->glyfOffset + start;
  *length = static_cast<uint32_t>(end - start);
  return true;
}

}  // namespace vex
