/*
 * Serves a decoded page as a byte stream. decode must run before read: it keeps one reference to
 * the first page's bitmap, and read copies from its rows until the output length is reached.
 * Closing drops that reference and the input.
 */
#include "filters/jbig2/jbig2_filter.h"

namespace vex {

Jbig2Filter::Jbig2Filter(const uint8_t* input, int32_t length, int32_t borrowedFlag)
    : StreamFilter(input, length, borrowedFlag, FILTER_JBIG2), output_(nullptr), readPosition_(0), outputLength_(0) {}

Jbig2Filter::~Jbig2Filter() { Jbig2Filter::close(); }

void Jbig2Filter::close() {
  releaseJbig2Bitmap(output_);
  output_ = nullptr;
  outputLength_ = 0;
  readPosition_ = 0;
  releaseInput();
}

int32_t Jbig2Filter::decode(const uint8_t* globals, int32_t globalsLength) {
  readPosition_ = 0;
  // A repeated call after success only rewinds to the first byte.
  if (output_ || !data) return outputLength_;
  const uint32_t length = remaining > 0 ? (uint32_t)remaining : 0;
  if (decoder_.decode(cursor, length, globals, globalsLength > 0 ? (uint32_t)globalsLength : 0)) {
    output_ = decoder_.takeFirstPage();
    uint64_t bytes = output_ ? (uint64_t)output_->stride * output_->height : 0;
    // For example, 131072 x 131072 pixels take 16384 * 131072 = 2^31 bytes, one more than
    // INT32_MAX.
    if (bytes > INT32_MAX) {  // cannot be handed out through 32-bit reads
      releaseJbig2Bitmap(output_);
      output_ = nullptr;
      bytes = 0;
    }
    outputLength_ = (int32_t)bytes;
  }
  return outputLength_;
}

int32_t Jbig2Filter::read(uint8_t* dst, int32_t n) {
  if (!output_ || n <= 0 || readPosition_ >= outputLength_) return 0;
  int32_t count = outputLength_ - readPosition_;
  if (n < count) count = n;
  const uint8_t* src = output_->rows + readPosition_;
  // Inverting into dst leaves the bitmap itself with 1 as black; padding bits come out as 1.
  for (int32_t i = 0; i < count; i++) dst[i] = (uint8_t)~src[i];
  readPosition_ += count;
  return count;
}

}  // namespace vex
