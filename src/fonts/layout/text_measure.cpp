#include "fonts/layout/text_measure.h"

#include "document/pages/pdf_resources.h"
#include "fonts/pdf_font.h"

namespace vex {

namespace {

bool isBreak(uint16_t u) { return u == 13 || u == 10; }

// Units of the character at text: a surrogate pair is measured as one
// character (each half alone measures nothing).
int32_t charUnits(const uint16_t* text) { return isHighSurrogate(text[0]) && isLowSurrogate(text[1]) ? 2 : 1; }

}  // namespace

TextBoxSize measureTextBox(const ResourceEntry* entry, const uint16_t* text, Fixed26 xSize, Fixed26 ySize,
                           Fixed26 charSpacing, Fixed26 wordSpacing) {
  TextBoxSize result;
  if (entry == nullptr || entry->font == nullptr || text == nullptr || text[0] == 0) return result;
  PdfFont* font = static_cast<PdfFont*>(entry->font);
  const bool vertical = (font->flags & FONT_FLAG_VERTICAL) != 0;
  // The walk is the same for both directions: "run" is the line width (or
  // column height), "across" moves by one line (or column) at each break.
  const Fixed26 acrossStep = vertical ? xSize : ySize;
  Fixed26 run = 0, longest = 0, across = 0;
  Fixed26 resultRun = 0, resultAcross = 0;
  const uint16_t* p = text;
  while (true) {
    const uint16_t u = *p;
    if (u == 0) {
      if (p != text && isBreak(p[-1])) break;
      if (run > longest) resultRun = run;
      resultAcross = fixedWrapSub(across, acrossStep);
      break;
    }
    if (isBreak(u)) {
      if (run > longest) {
        longest = run;
        resultRun = run;
      }
      across = fixedWrapSub(across, acrossStep);
      resultAcross = across;
      while (isBreak(*p)) ++p;
      run = 0;
      continue;
    }
    const int32_t n = charUnits(p);
    Fixed26 advance = vertical ? fixedMul(font->verticalAdvance(), ySize) : fixedMul(font->textWidth(p, n), xSize);
    advance = fixedWrapAdd(advance, charSpacing);
    if (u == 0x20) advance = fixedWrapAdd(advance, wordSpacing);
    run = fixedWrapAdd(run, advance);
    p += n;
  }
  if (vertical) {
    result.width = resultAcross;
    result.height = resultRun;
  } else {
    result.width = resultRun;
    result.height = resultAcross;
  }
  return result;
}

TextBoxSize measureText(const ResourceEntry* font, const uint16_t* text, float xSize, float ySize, float charSpacing,
                        float wordSpacing) {
  return measureTextBox(font, text, fixedFromFloat(xSize), fixedFromFloat(ySize), fixedFromFloat(charSpacing),
                        fixedFromFloat(wordSpacing));
}

}  // namespace vex
