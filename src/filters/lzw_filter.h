// LZWDecode: variable-width (9 to 12 bit) LZW codes, most significant bit
// first, with EarlyChange, optionally followed by a predictor.
#pragma once

#include "filters/predictor.h"

namespace vex {

class LzwFilter : public PredictedFilter {
 public:
  // Takes over data unless borrowed; call init before reading.
  LzwFilter(const uint8_t* data, int32_t length, int32_t borrowed);

  int readByte() override;
  int32_t readRaw(uint8_t* dst, int32_t n) override;

  // Sets the predictor up (none for 1) and resets the decoder.
  void init(int32_t predictor, int32_t columns, int32_t colors, int32_t bitsPerComponent, int32_t earlyChange);

 private:
  struct Entry {
    int32_t length;
    int32_t prefix;
    int32_t last;
  };

  bool decodeCode();
  void resetTable();

  int32_t earlyChange = 1;
  uint32_t bitBuffer = 0;
  int32_t bitCount = 0;
  Entry table[4097];
  int32_t nextCode = 258;
  int32_t codeWidth = 9;
  int32_t prevCode = -1;
  int32_t firstByte = 0;
  uint8_t string[4096];
  int32_t stringPos = 0;
  int32_t stringLength = 0;
  int32_t firstCode = 1;
  int32_t ended = 0;
};

}  // namespace vex
