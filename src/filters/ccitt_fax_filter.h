// CCITTFaxDecode: bi-level rows coded with the T.4 one-dimensional code
// (K = 0), T.4 two-dimensional code mixed with one-dimensional rows (K > 0) or
// the T.6 code (K < 0). Rows are decoded one at a time and handed out as a
// byte stream: a read of one row's size gets exactly one row.
#pragma once

#include "filters/stream_filter.h"

namespace vex {

class CcittFaxFilter : public StreamFilter {
 public:
  // Takes over data unless borrowed; call init before reading.
  CcittFaxFilter(const uint8_t* data, int32_t length, int32_t borrowed);
  ~CcittFaxFilter() override;

  void close() override;
  // Delivers up to n bytes of decoded rows (black is 0 unless BlackIs1) and
  // returns how many; fewer than n only at the end of the data: after Rows
  // rows (when Rows > 0), at the end-of-block code, or at a row that cannot
  // be decoded. Nothing is padded: the output never exceeds the decoded rows.
  int32_t read(uint8_t* dst, int32_t n) override;

  // Sets the decoder state up. Columns outside 1..kMaxColumns leave the filter
  // without buffers: every read then returns 0.
  virtual void init(int32_t k, int32_t columns, int32_t rows, int32_t encodedByteAlign, int32_t blackIs1);

  static constexpr int32_t kMaxColumns = 1 << 20;

  int32_t k = 0;
  int32_t firstRow = 1;
  int32_t blackIs1 = 0;
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t b1 = 0;
  int32_t b2 = 0;
  int32_t bitPos = 0;   // 0..7 from the most significant bit
  int64_t bytePos = 0;  // in the input
  int32_t encodedByteAlign = 0;
  int32_t codingCount = 0;
  int32_t rowsDecoded = 0;

 private:
  enum RowResult { ROW_DONE, ROW_FAILED };

  void releaseBuffers();
  uint32_t peekBits(int count) const;
  void skipBits(int64_t count);
  bool atEnd() const { return bytePos >= inputLength; }
  void alignToByte();
  bool append(int64_t v);
  void paint(int64_t from, int64_t to);

  int64_t readRun(bool black, bool horizontal);
  void skipEol();
  bool findEol();
  int readEolTag(bool* found);
  void findB(int64_t a0, int color);
  bool decodeRow();
  void decode1DRow();
  RowResult decode2DRow(bool group4);
  RowResult uncompressedMode(int64_t* a0, int* color);

  const uint8_t* input = nullptr;
  int64_t inputLength = 0;
  int32_t* transitions = nullptr;  // both lines in one block
  int32_t* refLine = nullptr;
  int32_t* codingLine = nullptr;
  int32_t lineCapacity = 0;  // columns + 128 entries each
  int32_t refCount = 0;
  int32_t refIndex = 0;
  uint8_t* rowBuffer = nullptr;
  int32_t rowBytes = 0;
  int32_t rowOffset = 0;  // bytes of rowBuffer already delivered
  bool finished = false;  // end of data reached; reads return 0
};

}  // namespace vex
