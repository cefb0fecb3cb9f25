// TrueType fonts: one-byte codes mapped to glyphs through the charmap the
// Encoding, the symbolic flags and the face's charmaps choose; Chinese fonts
// of the GB1 ordering read two-byte codes through the built-in GBK map.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "fonts/simple/simple_font.h"

namespace vex {

struct SimpleEncoding;
struct ToUnicodeMap;

// Bits of flags.
enum : uint32_t {
  TRUETYPE_TWO_BYTE = 0x40,       // two-byte codes (GB1 ordering)
  TRUETYPE_TO_UNICODE = 0x80,     // the per-code text came from a ToUnicode stream
};

class PdfFontTrueType : public PdfSimpleFont {
 public:
  PdfFontTrueType() { kind = FONT_KIND_TRUETYPE; }
  ~PdfFontTrueType() override;

  int32_t decodeNextChar(const uint8_t* bytes, int32_t remaining, int32_t* consumed, int32_t* unicode,
                         uint16_t text[4], int32_t* textLength) override;
  void getCharMetrics(uint32_t code, CharMetrics* metrics) override;
  void load() override;
  void getGlyphPath(int32_t code, int32_t unicode, GlyphPathBuilder* builder) override;
  int32_t codeToUnicode(int32_t code) override;
  int32_t checkConformance() override;
  PdfFont* copyToDocument(PdfDocument* target, ObjectNumberMap* map) override;

  ToUnicodeMap* gbkUnicodeMap = nullptr;  // a counted use of the document's map

 private:
  void mapThroughUnicode(const SimpleEncoding& enc);
  void mapThroughBaseEncoding(const SimpleEncoding& enc, const char* const* base);
  void mapDirect(const char* const* names);
  void mapThroughSymbolCmap(const char* const* names);
  void mapByFaceCharmap(const char* const* names);
  // Without a face, the standard-font outlines: every code by the Unicode
  // value of its encoding's glyph name (codes without a name keep their own).
  // undefinedEmpty: a code without a name shows nothing (the names come from
  // a base encoding that leaves it undefined).
  void mapThroughStdOutlines(const char* const* names, bool undefinedEmpty);
  // Codes that show nothing from the standard outlines.
  bool undefinedCodes[256] = {};
  bool selectCharmap(FT_Encoding encoding);
  uint32_t caseOffset(int32_t unicode) const;
};

}  // namespace vex
