// JPXDecode: JPEG 2000 data (a JP2 file or a bare codestream) decoded whole
// by OpenJPEG when the filter is rewound; reads then convert the component
// samples to 8 bits, interleaved per pixel. An alpha component is read apart
// with readJpxAlpha.
#pragma once

#include <openjpeg.h>

#include "filters/stream_filter.h"

namespace vex {

class JpxFilter : public StreamFilter {
 public:
  // Takes over data unless borrowed; rewind decodes the image.
  JpxFilter(const uint8_t* data, int32_t length, int32_t borrowed);
  ~JpxFilter() override;

  void rewind() override;
  void close() override;
  // Interleaved 8-bit samples of the colour components; always whole pixels.
  int32_t read(uint8_t* dst, int32_t n) override;

  opj_dparameters_t parameters;
  opj_image_t* image = nullptr;
  // -1 after a decoder error, 0 when nothing can be read, else the number of
  // colour components that read interleaves.
  int32_t componentCount = 0;
  int32_t alphaComponent = -1;  // -1: none
  int32_t componentIndex = 0;
  int32_t pixelIndex = 0;
  int32_t alphaPixelIndex = 0;
  int32_t precision = 0;
  int32_t signedOffset = 0;

  // The most samples (all components together) an image may have.
  static constexpr uint64_t kMaxSamples = 1ull << 28;
  // Every tile takes at least one tile-part header (SOT and SOD markers, 14
  // bytes). Data that could hold no more than 1/kMaxAbsentShare of the tiles
  // it declares is treated as damaged: decoding it would walk every empty
  // tile and give a plane of zeros.
  static constexpr uint64_t kTilePartBytes = 14;
  static constexpr uint64_t kMaxAbsentShare = 64;

 private:
  friend int32_t readJpxAlpha(JpxFilter* filter, uint8_t* dst, int32_t n);

  static void onError(const char* message, void* context);
  static void onWarning(const char* message, void* context);
  void releaseImage();
  // The 8-bit value of component c at pixel p (p inside that component's plane).
  uint8_t sample(int32_t c, uint32_t p) const;
  uint32_t planeSize(int32_t c) const;
};

// The next n 8-bit samples of the alpha component; the count delivered (n
// until the plane ends), 0 when the image has no alpha component.
int32_t readJpxAlpha(JpxFilter* filter, uint8_t* dst, int32_t n);

}  // namespace vex
