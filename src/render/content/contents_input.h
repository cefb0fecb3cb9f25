// The parser input over the streams of a page's /Contents: the decoded
// streams are read in order, each followed by one space, in windows of at
// most 2000 bytes, so the whole text is never held at once.
#pragma once

#include <cstdint>

#include "base/parse_buffer.h"

namespace vex {

class StreamFilter;

class ContentsInput : public ParseBuffer {
 public:
  // The readers stay the caller's; null entries are skipped.
  ContentsInput(StreamFilter** readers, int32_t count);
  IoStream* innerStream() override { return nullptr; }
  int32_t refill(uint8_t* dest, int32_t n) override;

 private:
  StreamFilter** readers_;
  int32_t count_;
  int32_t current_ = 0;
};

}  // namespace vex
