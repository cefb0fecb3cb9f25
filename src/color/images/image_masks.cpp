// 8-bit masks of images (255 painted, bottom row first): stencils and the
// stencil child of a Mask from 1-bit samples, soft masks from 1-, 8- and
// 16-bit DeviceGray samples.
#include <cstring>

#include "color/color_space.h"
#include "color/images/image_rows.h"
#include "color/images/pdf_image.h"

namespace vex {

namespace {

// A Decode array 1 0 turns the mask around.
bool maskInverted(const PdfImage* image) { return (image->flags & HAS_DECODE) != 0 && image->decodeMin[0] > 0; }

// The raster the mask goes into; null (nothing kept, reader kept) when it
// cannot be made.
Raster8* newMaskRaster(PdfImage* image) {
  auto mask = std::make_unique<Raster8>();
  if (image->width <= 0 || image->height <= 0 || !mask->init(image->width, image->height) || !mask->hasPixels())
    return nullptr;
  image->maskBitmap = std::move(mask);
  return image->maskBitmap.get();
}

void expandBits(const uint8_t* row, int32_t width, uint8_t zero, uint8_t one, uint8_t* dst) {
  for (int32_t x = 0; x < width; ++x) dst[x] = packedSample(row, 1, x) ? one : zero;
}

}  // namespace

Raster8* decodeStencilMask(PdfImage* image) {
  if (image == nullptr || ((image->flags & IMAGE_MASK) == 0 && image->bitsPerComponent != 1)) return nullptr;
  if (!image->reader) return image->maskBitmap.get();
  const bool inverted = maskInverted(image);
  const uint8_t zero = inverted ? 0 : 255, one = inverted ? 255 : 0;
  const int32_t rowBytes = packedRowBytes(image->width, 1);
  MemBlock<uint8_t> row;
  if (rowBytes <= 0 || !row.allocate(static_cast<size_t>(rowBytes))) return nullptr;
  Raster8* mask = newMaskRaster(image);
  if (mask == nullptr) return nullptr;
  for (int32_t k = 0; k < mask->height; ++k) {
    uint8_t* dst = mask->rowAt(rasterRowOf(mask->height, k));
    if (readImageRow(image->reader.get(), row.get(), rowBytes) <= 0) std::memset(dst, 0, static_cast<size_t>(mask->width));
    else expandBits(row.get(), mask->width, zero, one, dst);
  }
  image->reader.reset();
  return mask;
}

Raster8* decodeSoftMask(PdfImage* image) {
  if (image == nullptr) return nullptr;
  const int32_t bpc = image->bitsPerComponent;
  if ((bpc != 1 && bpc != 8 && bpc != 16) || image->colorSpace == nullptr || image->colorSpace->kind != CS_DEVICE_GRAY)
    return nullptr;
  if (!image->reader) return image->maskBitmap.get();
  const bool inverted = maskInverted(image);
  const int32_t rowBytes = packedRowBytes(image->width, bpc);
  if (rowBytes <= 0) return nullptr;
  Raster8* mask = newMaskRaster(image);
  if (mask == nullptr) return nullptr;
  MemBlock<uint8_t> row;
  if (!row.allocate(static_cast<size_t>(rowBytes))) {
    image->maskBitmap.reset();
    return nullptr;
  }
  for (int32_t k = 0; k < mask->height; ++k) {
    uint8_t* dst = mask->rowAt(rasterRowOf(mask->height, k));
    if (readImageRow(image->reader.get(), row.get(), rowBytes) <= 0) {
      std::memset(dst, 0, static_cast<size_t>(mask->width));
      continue;
    }
    const uint8_t* src = row.get();
    if (bpc == 1) {
      expandBits(src, mask->width, inverted ? 255 : 0, inverted ? 0 : 255, dst);
    } else {
      // 16-bit samples keep their high byte.
      const int32_t bytes = bpc / 8;
      for (int32_t x = 0; x < mask->width; ++x) {
        const uint8_t v = src[static_cast<int64_t>(x) * bytes];
        dst[x] = inverted ? static_cast<uint8_t>(255 - v) : v;
      }
    }
  }
  image->reader.reset();
  return mask;
}

}  // namespace vex
