// Helpers of the image tests: readers that hand out data in random short
// pieces or generate it on the fly, images made from a document's objects or
// by hand, and raster pixels as 0xAARRGGBB words.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>

#include "color/images/pdf_image.h"
#include "filters/stream_filter.h"

namespace vex {

class PdfDocument;

// Delivers another reader's data in random pieces of 1 to n bytes (the seed
// fixes the pieces).
class ShortReadFilter : public StreamFilter {
 public:
  ShortReadFilter(std::unique_ptr<StreamFilter> inner, uint32_t seed);
  int32_t read(uint8_t* dst, int32_t n) override;

 private:
  std::unique_ptr<StreamFilter> inner_;
  std::mt19937 rng_;
};

// total bytes, byte i being byteAt(i); whole reads.
class GeneratedFilter : public StreamFilter {
 public:
  GeneratedFilter(int64_t total, std::function<uint8_t(int64_t)> byteAt);
  int32_t read(uint8_t* dst, int32_t n) override;

 private:
  int64_t total_, position_ = 0;
  std::function<uint8_t(int64_t)> byteAt_;
};

// An image over object objNum of doc, not loaded (as the resources make it).
std::unique_ptr<PdfImage> imageOfObject(PdfDocument* doc, int32_t objNum);

// A loaded-looking image made by hand: sizes, depth, colour space (owned)
// and reader.
std::unique_ptr<PdfImage> handImage(int32_t width, int32_t height, int32_t bpc, ColorSpace* space,
                                    StreamFilter* reader);

inline uint32_t pixelWord(const Raster32* r, int32_t x, int32_t y) {
  const uint8_t* p = r->rowAt(y) + 4 * static_cast<int64_t>(x);
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace vex
