// A font for layout tests: widths from a per-unit table (default 10 text
// units at size 1, no shaping), a vertical advance of 1.0, and writeText
// that shows each line as "<hex units> Tj" so that tests can read back what
// reached the font. Records the length of every text it was asked to write.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "document/pages/pdf_resources.h"
#include "fonts/pdf_font.h"

namespace vex {

class LayoutStubFont : public PdfFont {
 public:
  LayoutStubFont();
  int32_t decodeNextChar(const uint8_t*, int32_t remaining, int32_t* consumed, int32_t* unicode, uint16_t text[4],
                         int32_t* textLength) override;
  void getCharMetrics(uint32_t, CharMetrics* metrics) override { *metrics = CharMetrics(); }
  void load() override { flags |= FONT_FLAG_LOADED; }
  Fixed26 textWidth(const uint16_t* text, int32_t length) override;
  Fixed26 verticalAdvance() override { return FIXED26_ONE; }
  Fixed26 charWidth(int32_t character) override;
  void writeText(const uint16_t* text, int32_t singleLine, IoStream* out) override;

  // Width of a unit in text units at size 1 (a pair of surrogates measures
  // as its high half's entry when measured together, nothing when alone).
  std::map<uint16_t, double> widths;
  double defaultWidth = 10;
  std::vector<int32_t> writtenLengths;
  std::vector<int32_t> singleLineFlags;
};

// A resource entry named name over a font (the name is owned by the entry).
struct StubFontEntry {
  explicit StubFontEntry(PdfFont* font, const char* name = "vxf000");
  ~StubFontEntry();
  ResourceEntry entry;
};

// One line as the layout wrote it: the Td offset, the units the font was
// given and whether T* followed.
struct WrittenLine {
  double x = 0;
  std::u16string text;
  bool nextLine = false;
};
std::vector<WrittenLine> parseWrittenLines(const std::string& content);
// UTF-16 text from UTF-8.
std::u16string u16(const char* utf8);

}  // namespace vex
