// A font for tests that only need a font entry for Tf to select: one byte a
// code, the byte as its Unicode value, no width and no outline.
#pragma once

#include "fonts/pdf_font.h"

namespace vex::rendertest {

class StubFont : public PdfFont {
 public:
  int32_t decodeNextChar(const uint8_t* bytes, int32_t remaining, int32_t* consumed, int32_t* unicode,
                         uint16_t text[4], int32_t* textLength) override {
    *consumed = remaining > 0 ? 1 : 0;
    *unicode = remaining > 0 ? bytes[0] : 0;
    text[0] = static_cast<uint16_t>(*unicode);
    *textLength = remaining > 0 ? 1 : 0;
    return *unicode;
  }
  void getCharMetrics(uint32_t, CharMetrics* metrics) override { *metrics = CharMetrics{}; }
  void load() override { flags |= FONT_FLAG_LOADED; }
};

}  // namespace vex::rendertest
