// The font calls of text showing, "not available" until the font classes
// provide them.
#include "render/text/font_access.h"

namespace vex {

int32_t fontKind(const PdfFont* font) {
  (void)font;
  return 0;
}

uint8_t fontFlags(const PdfFont* font) {
  (void)font;
  return FONT_FLAG_LOADED;
}

void loadFontDescription(PdfFont* font) { (void)font; }
void beginFontUse(PdfFont* font) { (void)font; }
void endFontUse(PdfFont* font) { (void)font; }
void applyFaceStyle(PdfFont* font) { (void)font; }

bool decodeNextChar(PdfFont* font, const uint8_t* bytes, int32_t remaining, int32_t* used, uint32_t* code,
                    uint32_t* unicode, uint16_t units[4], int32_t* unitCount) {
  (void)font, (void)bytes, (void)remaining, (void)code, (void)unicode, (void)units;
  *used = 0;
  *unitCount = 0;
  return false;
}

bool getCharMetrics(PdfFont* font, uint32_t code, CharMetrics* metrics) {
  (void)font, (void)code;
  *metrics = CharMetrics{0, 0, 0, 0};
  return false;
}

void getGlyphPath(PdfFont* font, uint32_t code, uint32_t unicode, GlyphPlacement* placement) {
  (void)font, (void)code, (void)unicode, (void)placement;
}

}  // namespace vex
