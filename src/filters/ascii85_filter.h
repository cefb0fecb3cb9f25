// ASCII85Decode: groups of five characters "!" to "u" (85 digits) give four
// bytes; "z" gives four zero bytes; "~" ends the data.
#pragma once

#include "filters/stream_filter.h"

namespace vex {

class Ascii85Filter : public StreamFilter {
 public:
  Ascii85Filter(const uint8_t* data, int32_t length, int32_t borrowed)
      : StreamFilter(data, length, borrowed, FILTER_ASCII85) {}

  void rewind() override;
  int32_t read(uint8_t* dst, int32_t n) override;

  // The next decoded byte, or -1 at the end.
  int nextByte();

 private:
  // The next character that is not white space, or -1 at the end of input.
  int nextChar();

  uint8_t group[4] = {0, 0, 0, 0};
  int32_t groupPos = 0;
  int32_t groupCount = 0;
  int32_t ended = 0;
};

}  // namespace vex
