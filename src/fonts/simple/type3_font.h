// Type 3 fonts: each code's glyph is a small content stream (its CharProc),
// compiled once at load and replayed by the renderer with the font's own
// resources under the font matrix. The font answers widths and text.
#pragma once

#include "base/geometry.h"
#include "fonts/pdf_font.h"

namespace vex {

class PdfResources;
struct CompiledContent;

enum : uint32_t {
  TYPE3_TO_UNICODE = 0x40,  // the Unicode values came from a ToUnicode stream
};

class PdfFontType3 : public PdfFont {
 public:
  PdfFontType3() { kind = FONT_KIND_TYPE3; }
  ~PdfFontType3() override;

  int32_t decodeNextChar(const uint8_t* bytes, int32_t remaining, int32_t* consumed, int32_t* unicode,
                         uint16_t text[4], int32_t* textLength) override;
  void getCharMetrics(uint32_t code, CharMetrics* metrics) override;
  void load() override;
  int32_t nextUsedCode(int32_t code) override;
  int32_t codeToUnicode(int32_t code) override;
  const PdfResources* heldResources() const override { return resources; }

  Matrix fontMatrix{FIXED26_ONE, 0, 0, FIXED26_ONE, 0, 0};
  FixedRect fontBBox{};
  int32_t firstChar = 0;
  int32_t lastChar = 255;
  Fixed26 widths[256] = {};
  uint16_t codeUnicodes[256] = {};
  CompiledContent* glyphContents[256] = {};
  PdfResources* resources = nullptr;
  // The whole text of each code (a ToUnicode entry may hold several units).
  uint16_t codeTexts[256][4] = {};

 private:
  void releaseContents();
  // A glyph may show glyphs of its own font, so the font's resources can name
  // the font itself. Those entries borrow it: a use the font held of itself
  // would never be given back, and the font would outlive every page.
  void borrowOwnEntries();
  void dropResources();
};

}  // namespace vex
