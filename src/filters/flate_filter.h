// FlateDecode: zlib inflate into an output window, optionally followed by a
// predictor; PNG rows are undone in place in the window, many per inflate call.
#pragma once

#include <zlib.h>

#include "base/mem_block.h"

#include "filters/predictor.h"

namespace vex {

class FlateFilter : public PredictedFilter {
 public:
  // Takes over data unless borrowed; call init before reading.
  FlateFilter(const uint8_t* data, int32_t length, int32_t borrowed);
  ~FlateFilter() override;

  void close() override;
  int32_t read(uint8_t* dst, int32_t n) override;
  int readByte() override;
  int32_t readRaw(uint8_t* dst, int32_t n) override;
  const uint8_t* takeRaw(int32_t n) override;

  // Sets the predictor up (none for 1) and starts a new inflate stream over
  // the whole input with an empty window.
  void init(int32_t predictor, int32_t columns, int32_t colors, int32_t bitsPerComponent);

  // The window holds many predictor rows per inflate call; reads of at least
  // its size inflate straight into the caller's buffer. Streams expected to
  // decode large get the large one: every inflate call also copies up to
  // 32 KB into zlib's own history, a cost that a small window pays often.
  static constexpr int32_t kSmallWindow = 65536;
  static constexpr int32_t kLargeWindow = 262144;

 private:
  int32_t inflateInto(uint8_t* out, int32_t n);
  // PNG predictors: the window holds whole rows (tag byte and data), undone
  // in place as a batch after each refill; reads copy from there.
  int32_t readPngRows(uint8_t* dst, int32_t n);
  bool refillPngRows();
  bool refill();
  // Allocates the window on first use; false when memory runs out.
  bool ensureWindow();
  void endInflate();

  z_stream zs;
  bool zsLive = false;
  bool outputPending = false;  // the last inflate call filled its whole output
  bool emptyInput = false;
  MemBlock<uint8_t> window;
  int32_t windowSize = 0;
  int32_t windowCount = 0;
  int32_t windowPos = 0;
  bool pngRows = false;
  int32_t rowsReady = 0;  // rows of the window undone
  int32_t rowIndex = 0;   // the row being read
  int32_t rowPos = 0;     // bytes of it delivered
};

}  // namespace vex
