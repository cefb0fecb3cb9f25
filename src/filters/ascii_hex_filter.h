// ASCIIHexDecode: pairs of hexadecimal digits; every other character is
// skipped and an odd final digit is followed by 0.
#pragma once

#include "filters/stream_filter.h"

namespace vex {

class AsciiHexFilter : public StreamFilter {
 public:
  AsciiHexFilter(const uint8_t* data, int32_t length, int32_t borrowed)
      : StreamFilter(data, length, borrowed, FILTER_ASCII_HEX) {}

  int32_t read(uint8_t* dst, int32_t n) override;

  // The next decoded byte, or -1 at the end.
  int nextByte();

 private:
  // The value of the next hexadecimal digit, or -1 at the end of input.
  int nextDigit();
};

}  // namespace vex
