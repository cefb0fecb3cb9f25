#include "fonts/embed/truetype_subsetter.h"

#include <cstring>
#include <new>

namespace vex {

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

Status TrueTypeSubsetter::load(IoStream*) { return Status::notAvailable; }
Status TrueTypeSubsetter::loadFace(IoStream*, int32_t) { return Status::notAvailable; }
Status TrueTypeSubsetter::loadAny(IoStream*, int32_t) { return Status::notAvailable; }

uint16_t TrueTypeSubsetter::glyphForCharCmap(uint16_t) const { return 0; }
uint16_t TrueTypeSubsetter::glyphForChar(uint32_t) const { return 0; }
uint16_t TrueTypeSubsetter::glyphForCodePoint(uint32_t code) const {
  const uint16_t g = glyphForChar(code);
  return g != 0 ? g : glyphForCharCmap(static_cast<uint16_t>(code));
}
void TrueTypeSubsetter::markGlyphUsed(uint16_t) {}
void TrueTypeSubsetter::markCharUsed(uint32_t) {}
bool TrueTypeSubsetter::isGlyphUsed(uint16_t) const { return false; }
uint8_t* TrueTypeSubsetter::usedGlyphBits() const { return nullptr; }
uint16_t TrueTypeSubsetter::advanceWidth(uint16_t, uint32_t) const { return 0; }
uint16_t TrueTypeSubsetter::verticalAdvance(uint16_t, uint32_t) { return 1000; }

}  // namespace vex
