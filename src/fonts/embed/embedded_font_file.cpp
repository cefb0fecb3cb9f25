#include "fonts/embed/embedded_font_file.h"

namespace vex {

GlyphTextEntry::GlyphTextEntry(GlyphTextEntry&& o) noexcept : glyph(o.glyph), unitCount(o.unitCount) {
  if (o.unitCount <= kInlineUnits) {
    for (uint16_t i = 0; i < kInlineUnits; ++i) inlineUnits[i] = o.inlineUnits[i];
  } else {
    units = o.units;
  }
  o.unitCount = 0;
}

GlyphTextEntry& GlyphTextEntry::operator=(GlyphTextEntry&& o) noexcept {
  if (this != &o) {
    freeUnits();
    glyph = o.glyph;
    unitCount = o.unitCount;
    if (o.unitCount <= kInlineUnits) {
      for (uint16_t i = 0; i < kInlineUnits; ++i) inlineUnits[i] = o.inlineUnits[i];
    } else {
      units = o.units;
    }
    o.unitCount = 0;
  }
  return *this;
}

void GlyphTextEntry::freeUnits() {
  if (unitCount > kInlineUnits) memFree(units);
  unitCount = 0;
  for (uint16_t i = 0; i < kInlineUnits; ++i) inlineUnits[i] = 0;
}

bool GlyphTextEntry::setText(const uint16_t* src, uint16_t n) {
  freeUnits();
  uint16_t* dest = inlineUnits;
  if (n > kInlineUnits) {
    units = static_cast<uint16_t*>(memAlloc(static_cast<size_t>(n) * 2));
    if (units == nullptr) {
      inlineUnits[0] = 0;
      return false;
    }
    dest = units;
  }
  for (uint16_t i = 0; i < n; ++i) dest[i] = src[i];
  unitCount = n;
  return true;
}

void EmbeddedFontFile::init() {}
bool EmbeddedFontFile::open(const char*, int32_t) { return false; }
void EmbeddedFontFile::release() {}
EncodedText* EmbeddedFontFile::encodeText(const uint16_t*, int32_t, bool) { return nullptr; }
uint32_t EmbeddedFontFile::measureText(const uint16_t*, int32_t) { return 0; }
Status EmbeddedFontFile::addGlyphText(uint16_t, const uint32_t*, int32_t) { return Status::notAvailable; }
const GlyphTextEntry* EmbeddedFontFile::findGlyphText(uint16_t) const { return nullptr; }
Status EmbeddedFontFile::encodeRunHorizontal(GlyphRun*) { return Status::notAvailable; }
Status EmbeddedFontFile::encodeRunVertical(GlyphRun*) { return Status::notAvailable; }

Status writeEmbeddedFontFile(EmbeddedFontFile*, IoStream*, FontFace*) { return Status::notAvailable; }

}  // namespace vex
