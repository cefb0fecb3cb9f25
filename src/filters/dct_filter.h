// DCTDecode: JPEG data decoded one scan line at a time by libjpeg from a
// memory source. Rows come out pixel-interleaved with 1 (gray), 3 (RGB or
// unconverted YCbCr) or 4 (CMYK) bytes per pixel.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "filters/stream_filter.h"

namespace vex {

class DctFilter : public StreamFilter {
 public:
  // Takes over data unless borrowed; call start before reading.
  DctFilter(const uint8_t* data, int32_t length, int32_t borrowed);
  ~DctFilter() override;

  void close() override;
  int32_t read(uint8_t* dst, int32_t n) override;

  // Creates the decompressor, reads the header, starts decompression and
  // reads the first scan line. colorTransform is the DecodeParms value
  // (-1 when absent). Returns nonzero on success; on failure width and height
  // are 0 and every read returns 0.
  virtual int32_t start(int32_t colorTransform);
  // Starts the decoder again with libjpeg's DCT scaling at 1/denom (2, 4 or
  // 8): width and height become the scaled size (rounded up) and the rows
  // come out that size. Only before the first read; nonzero on success.
  int32_t restartScaled(int32_t denom);
  // True when the coded data is far too short for the image's size: every
  // Huffman-coded block takes at least one bit, and there are fewer bits than
  // a 64th of the blocks, so all but a sliver of the image comes out flat
  // gray. Such an image is worth decoding at 1/8 only. Set by start.
  bool hollow() const { return hollow_; }
  // True once reads repeat the last decoded row instead of decoding: the
  // data has run out and the rest of a single-scan image is uniform.
  bool repeatingRows() const { return repeatRow_; }

  int32_t bytesPerPixel = 0;
  uint8_t* scanline = nullptr;
  int32_t readPos = 0;
  int32_t bufferSize = 0;
  int32_t rowBytes = 0;
  int32_t linesRead = 0;
  int32_t width = 0;
  int32_t height = 0;

  // Memory libjpeg may use for one image (multi-scan images keep all their
  // coefficients), and the most scans a progressive image may have.
  static constexpr long kMaxDecoderMemory = 512L << 20;
  static constexpr int kMaxScans = 1000;

 private:
  struct ErrorManager {
    jpeg_error_mgr pub;
  };

  static void onFatalError(j_common_ptr cinfo);
  static void onMessage(j_common_ptr cinfo);
  static void onWarning(j_common_ptr cinfo, int level);
  // After the data has run out, a single-scan image decodes to uniform rows:
  // true once the row in the buffer is one of them, so it can be repeated.
  bool restIsRepeat();
  static void onProgress(j_common_ptr cinfo);
  void destroyDecoder();

  jpeg_decompress_struct cinfo;
  ErrorManager errorManager;
  jpeg_progress_mgr progress;
  std::jmp_buf fatalJump;
  bool decoderLive = false;
  int32_t colorTransform_ = -1;
  int32_t scaleDenom_ = 1;
  bool hollow_ = false;
  // The source ran out (libjpeg then feeds an end marker), then the entropy
  // decoder hit that marker: every block after that point is left zero.
  bool sourceEnded_ = false;
  bool codedDataEnded_ = false;
  int32_t endedAtLine_ = 0;
  bool repeatRow_ = false;
};

}  // namespace vex
