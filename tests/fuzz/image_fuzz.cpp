// Fuzz target over images: PDF objects ("1 0 obj ... endobj ..."), found by
// the repair scan, with object 1 made into an image and decoded every way
// (colour, gray, palette, stencil and soft masks of it and its children).
// An odd first byte makes object 1's dictionary and raw data an inline
// image instead.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/io_stream.h"
#include "base/mem_block.h"
#include "color/images/pdf_image.h"
#include "document/file/pdf_document.h"
#include "document/file/xref_repair.h"

using namespace vex;

namespace {

void decodeEveryWay(PdfImage* image, uint8_t seed) {
  if (seed & 2) image->flags |= LARGE_FULL_SIZE;
  if (PdfImage* mask = image->maskImage.get()) decodeStencilMask(mask);
  if (PdfImage* smask = image->softMaskImage.get()) decodeSoftMask(smask);
  uint8_t palette[1024];
  switch ((seed >> 2) & 3) {
    case 0: decodeImage(image); break;
    case 1: decodeImageGray(image); break;
    case 2: buildImagePalette(image, palette); break;
    default: decodeStencilMask(image); decodeSoftMask(image); break;
  }
  imageBitsPerPixel(image);
  releaseImageData(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t seed = data[0];
  std::string text = "%PDF-1.7\n";
  text.append(reinterpret_cast<const char*>(data + 1), size - 1);
  MemoryStream stream(text.data(), static_cast<int64_t>(text.size()));
  PdfDocument doc;
  doc.reader = &stream;
  doc.fileLength = static_cast<int64_t>(text.size());
  rebuildXref(&doc, 0);
  auto image = std::make_unique<PdfImage>();
  image->doc = &doc;
  doc.getIndirectObject(&image->value, 1, 0);
  if ((seed & 1) == 0) {
    loadImage(image.get());
    image->unsupportedCode();
    decodeEveryWay(image.get(), seed);
    loadImage(image.get());
    decodeEveryWay(image.get(), seed ^ 4);
    return 0;
  }
  if (image->value.kind != KIND_STREAM) return 0;
  int32_t length = 0;
  MemBlock<uint8_t> raw(doc.readRawStream(image->value.stream, &length));
  PdfImage inlineImage;
  parseInlineImage(&inlineImage, &image->value.stream->dict, raw.get(), length, nullptr);
  decodeEveryWay(&inlineImage, seed);
  return 0;
}
