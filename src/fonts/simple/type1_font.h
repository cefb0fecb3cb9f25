// Type 1 fonts (also MMType1 and Type1C): one-byte codes reach glyphs by
// glyph name, the names completed from the program's own encoding or the
// standard font's; fonts without a program or system face draw from the
// standard-font outlines. Carries the PDF/A-1 CharSet test and its repair.
#pragma once

#include "fonts/simple/simple_font.h"

namespace vex {

enum : uint32_t {
  TYPE1_CHARSET_FIXED = 0x40,  // fixConformance wrote a full CharSet
  TYPE1_BY_NAME = 0x10000,     // a Symbol-encoded standard font drawn by a system face: glyphs by name only
};

class PdfFontType1 : public PdfSimpleFont {
 public:
  PdfFontType1() { kind = FONT_KIND_TYPE1; }

  int32_t decodeNextChar(const uint8_t* bytes, int32_t remaining, int32_t* consumed, int32_t* unicode,
                         uint16_t text[4], int32_t* textLength) override;
  void load() override;
  void getGlyphPath(int32_t code, int32_t unicode, GlyphPathBuilder* builder) override;
  int32_t codeToUnicode(int32_t code) override;
  int32_t checkConformance() override;
  int32_t fixConformance(int32_t code) override;
  PdfFont* copyToDocument(PdfDocument* target, ObjectNumberMap* map) override;

 private:
  int32_t charSetCode();
  // The names the CharSet test checks, in code order: the base table's, the
  // Differences name and the program's own glyph name of each code. False
  // when the Encoding gives no recognised base table.
  bool charSetNames(PdfArray* names, bool unique);

  // Codes the encoding names .notdef: the standard outlines draw nothing
  // for them (rather than the glyph the code would key).
  bool notdefCodes[256] = {};
};

}  // namespace vex
