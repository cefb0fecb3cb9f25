// The composite font classes as the factory makes them: PdfCidFont for a
// CIDFontType0/CIDFontType2 dictionary and PdfFontType0 for a Type 0 font.
// Reading the descendant (widths, CIDToGIDMap, encoding CMap, Unicode map)
// is not built yet: until it is, load leaves them unloaded and their strings
// show no characters (each string is consumed whole).
#pragma once

#include "fonts/pdf_font.h"

namespace vex {

class PdfCidFont : public PdfFont {
 public:
  PdfCidFont() { kind = FONT_KIND_CID; }

  int32_t decodeNextChar(const uint8_t* bytes, int32_t remaining, int32_t* consumed, int32_t* unicode,
                         uint16_t text[4], int32_t* textLength) override;
  // Text space widths: exactly 1.0 until W and DW are read.
  void getCharMetrics(uint32_t code, CharMetrics* metrics) override;
  void load() override {}
};

class PdfFontType0 : public PdfCidFont {
 public:
  PdfFontType0() {
    kind = FONT_KIND_TYPE0;
    flags = 0x80;  // nothing to flush
  }
};

}  // namespace vex
