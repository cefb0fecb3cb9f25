#include "fonts/embed/encoded_text.h"

namespace vex {

void freeEncodedText(EncodedText* text) { delete text; }

bool isRtlLetter(uint32_t c) {
  return (c >= 0x580 && c <= 0x79F) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

EncodedText* splitTextLines(const uint16_t*, int32_t, bool) { return nullptr; }

}  // namespace vex
