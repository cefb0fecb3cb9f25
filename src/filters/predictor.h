// Undoing TIFF (predictor 2) and PNG (predictors 10 and up) row differencing
// on the output of a general-purpose decoder, and the base class of the two
// decoders that may carry a predictor (Flate and LZW).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/mem_block.h"
#include "filters/stream_filter.h"

namespace vex {

class PredictedFilter;

// One predictor per filter. The rows block holds two rows, each with one
// leading zero pixel standing for the pixel left of the first: the row last
// decoded (current) and the one before it, which the next row is decoded
// against and then replaces.
struct PredictorState {
  PredictedFilter* owner = nullptr;
  int32_t predictor = 1;
  int32_t columns = 0;
  int32_t colors = 0;
  int32_t bitsPerComponent = 0;
  int32_t pixelBytes = 0;
  int32_t rowLength = 0;  // one row plus the leading pixel
  MemBlock<uint8_t> rows;
  int32_t current = 0;  // 0 or 1: which row of the block was decoded last
  int32_t readPos = 0;

  uint8_t* currentRow() const { return rows.get() + static_cast<size_t>(current) * static_cast<size_t>(rowLength); }

  // Decodes one row into the current row: true when a row was produced.
  bool decodeRow();
};

// Undoes one PNG-filtered row of n bytes (tag 1 Sub, 2 Up, 3 Average,
// 4 Paeth, others none): out[i] = raw[i] + the prediction from out[i - bpp],
// up[i] and up[i - bpp], all taken as zero left of the row (nothing before out
// or up is read); raw may be out.
void undoPngRow(int tag, uint8_t* out, const uint8_t* raw, const uint8_t* up, int32_t n, int32_t bpp);

// Undoes count PNG rows in place, each a tag byte and n bytes, stride bytes
// apart, against the rows before them (up for the first): the same as
// undoPngRow row by row, with pairs of Paeth rows taken together.
void undoPngRows(uint8_t* rows, int32_t stride, int32_t count, const uint8_t* up, int32_t n, int32_t bpp);

// Makes the predictor state for the given DecodeParms values: null for
// predictor 1. The row buffers exist only when the row length is sound (all
// values positive and the row within bounds); without them the filter
// delivers nothing.
std::unique_ptr<PredictorState> createPredictor(PredictedFilter* owner, int32_t predictor, int32_t columns,
                                                int32_t colors, int32_t bitsPerComponent);

// A decoder whose output may pass through a predictor.
class PredictedFilter : public StreamFilter {
 public:
  using StreamFilter::StreamFilter;
  ~PredictedFilter() override;

  void close() override;
  // Predicted rows when a predictor is set, else readRaw.
  int32_t read(uint8_t* dst, int32_t n) override;

  // The next decoded byte (0-255), or -1 at the end.
  virtual int readByte() = 0;
  // Up to n decoded bytes before prediction; 0 at the end.
  virtual int32_t readRaw(uint8_t* dst, int32_t n) = 0;
  // The next n bytes before prediction where the decoder holds them in one
  // piece (valid until the next read), or null with nothing consumed; the
  // caller then uses readRaw.
  virtual const uint8_t* takeRaw(int32_t) { return nullptr; }

 protected:
  void setPredictor(int32_t predictor, int32_t columns, int32_t colors, int32_t bitsPerComponent);

  std::unique_ptr<PredictorState> predictorState;
};

}  // namespace vex
