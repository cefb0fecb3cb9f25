// Walking the codes of a shown string: every step consumes at least one
// byte, so a font that reports codes of zero bytes (a CIDFont dictionary
// used directly as a font) cannot stall the walk, and a code longer than
// what is left ends it. Used by every device's text-showing slots.
#pragma once

#include <cstdint>

namespace vex {

class PdfFont;

struct TextCode {
  uint32_t code = 0;
  uint32_t unicode = 0;
  uint16_t units[4] = {0, 0, 0, 0};
  int32_t unitCount = 0;
  int32_t used = 0;        // bytes the font said the code takes
  int32_t offset = 0;      // where the code starts in the string
  bool singleSpace = false;  // a one-byte code whose byte is 32 (takes word spacing)
};

// The font's code decoder (decodeNextChar of the font interface).
typedef bool (*CodeDecoder)(PdfFont* font, const uint8_t* bytes, int32_t remaining, int32_t* used, uint32_t* code,
                            uint32_t* unicode, uint16_t units[4], int32_t* unitCount);

class TextCodeWalk {
 public:
  TextCodeWalk(PdfFont* font, const uint8_t* bytes, int32_t length, CodeDecoder decode = nullptr);
  // The next code; false at the end of the string or when decoding is not
  // available.
  bool next(TextCode* out);

 private:
  PdfFont* font_;
  CodeDecoder decode_;
  const uint8_t* bytes_;
  int32_t length_;
  int32_t cursor_ = 0;
};

}  // namespace vex
