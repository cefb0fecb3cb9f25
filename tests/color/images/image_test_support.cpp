// Helpers of the image tests.
#include "image_test_support.h"

#include "base/pdf_value.h"
#include "color/color_space.h"
#include "document/file/pdf_document.h"

namespace vex {

// Feeds the image tests without files on disk. Both readers give their base class an empty buffer
// and override read, so the bytes come from a wrapped reader or from a function of the position.
// The other two functions make a PdfImage, either tied to a document object or filled in field by
// field.
ShortReadFilter::ShortReadFilter(std::unique_ptr<StreamFilter> inner, uint32_t seed)
    : StreamFilter(nullptr, 0, 1), inner_(std::move(inner)), rng_(seed) {}

int32_t ShortReadFilter::read(uint8_t* dst, int32_t n) {
  if (n <= 0) return 0;
  // The remainder is 0 to n - 1, so a piece is never empty: for n = 4, 1 to 4 bytes.
  const int32_t piece = static_cast<int32_t>(rng_() % static_cast<uint32_t>(n)) + 1;
  return inner_->read(dst, piece);
}

GeneratedFilter::GeneratedFilter(int64_t total, std::function<uint8_t(int64_t)> byteAt)
    : StreamFilter(nullptr, 0, 1), total_(total), byteAt_(std::move(byteAt)) {}

int32_t GeneratedFilter::read(uint8_t* dst, int32_t n) {
  int32_t done = 0;
  while (done < n && position_ < total_) dst[done++] = byteAt_(position_++);
  return done;
}

std::unique_ptr<PdfImage> imageOfObject(PdfDocument* doc, int32_t objNum) {
  auto image = std::make_unique<PdfImage>();
  image->doc = doc;
  doc->getIndirectObject(&image->value, objNum, 0);
  return image;
}

std::unique_ptr<PdfImage> handImage(int32_t width, int32_t height, int32_t bpc, ColorSpace* space,
                                    StreamFilter* reader) {
  auto image = std::make_unique<PdfImage>();
  image->width = width;
  image->height = height;
  image->bitsPerComponent = static_cast<uint16_t>(bpc);
  image->colorSpace = space;
  // The image owns the reader from here on.
  image->reader.reset(reader);
  return image;
}

}  // namespace vex
