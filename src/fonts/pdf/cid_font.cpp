#include "fonts/pdf/cid_font.h"

namespace vex {

int32_t PdfCidFont::decodeNextChar(const uint8_t* bytes, int32_t remaining, int32_t* consumed, int32_t* unicode,
                                   uint16_t text[4], int32_t* textLength) {
  (void)bytes;
  // No character is reported; the string is used up so that the showing
  // and extraction loops end.
  *consumed = remaining > 0 ? remaining : 0;
  *unicode = 0;
  text[0] = 0;
  *textLength = 0;
  return 0;
}

void PdfCidFont::getCharMetrics(uint32_t code, CharMetrics* metrics) {
  (void)code;
  *metrics = CharMetrics{};
  metrics->advance = FIXED26_ONE;
}

}  // namespace vex
