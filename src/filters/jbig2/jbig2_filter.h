// The JBIG2Decode stream filter: decodes the whole stream (with optional
// JBIG2Globals bytes) once, then hands out the first page row by row, each
// byte inverted so that 0 is black and 1 white as the image code expects.
#pragma once

#include <cstdint>

#include "filters/jbig2/jbig2_decoder.h"
#include "filters/stream_filter.h"

namespace vex {

class Jbig2Filter : public StreamFilter {
 public:
  // Takes over data (a memAlloc block) unless borrowed is nonzero; nothing is
  // decoded before decode is called.
  Jbig2Filter(const uint8_t* data, int32_t length, int32_t borrowed = 0);
  ~Jbig2Filter() override;

  void close() override;
  int32_t read(uint8_t* dst, int32_t n) override;

  // Decodes the stream's data after the given global segments (may be null).
  // Returns the output length in bytes (stride x height), 0 without output.
  virtual int32_t decode(const uint8_t* globals, int32_t globalsLength);

  // The page being read out, or null (for callers that want its size).
  const Jbig2Bitmap* outputBitmap() const { return output_; }

  // Caps on the bitmaps of the decoding; call before decode.
  void setLimits(uint64_t maxBitmapBytes, uint64_t maxTotalBytes) { decoder_.setLimits(maxBitmapBytes, maxTotalBytes); }

 private:
  Jbig2Decoder decoder_;
  Jbig2Bitmap* output_;
  int32_t readPosition_;
  int32_t outputLength_;
};

}  // namespace vex
