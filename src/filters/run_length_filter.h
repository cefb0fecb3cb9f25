// RunLengthDecode: a length byte L, then L + 1 literal bytes (L below 128)
// or one byte repeated 257 - L times (L above 128); 128 ends the data.
#pragma once

#include "filters/stream_filter.h"

namespace vex {

class RunLengthFilter : public StreamFilter {
 public:
  RunLengthFilter(const uint8_t* data, int32_t length, int32_t borrowed)
      : StreamFilter(data, length, borrowed, FILTER_RUN_LENGTH) {}

  void rewind() override;
  int32_t read(uint8_t* dst, int32_t n) override;

 private:
  // Decodes the next run into the run buffer; false at the end of the data.
  bool nextRun();

  uint8_t run[128];
  uint8_t* runPos = run;
  uint8_t* runEnd = run;
  int32_t ended = 0;
};

}  // namespace vex
