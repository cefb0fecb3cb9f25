// 8-bit masks of images (255 painted, bottom row first): stencils and the
// stencil child of a Mask from 1-bit samples, soft masks from 1-, 2-, 4-, 8-
// and 16-bit DeviceGray samples.
#include <bit>
#include <cstring>

#include "color/color_space.h"
#include "color/images/image_rows.h"
#include "color/images/pdf_image.h"
#include "document/file/pdf_document.h"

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

// The sum of the packed samples [x, end) of a row of 1-, 2- or 4-bit
// samples; whole bytes of 1-bit samples are counted by their set bits.
uint64_t packedRunSum(const uint8_t* row, int32_t bpc, int32_t x, int32_t end) {
  uint64_t s = 0;
  if (bpc == 1) {
    for (; x < end && (x & 7) != 0; ++x) s += packedSample(row, 1, x);
    for (; end - x >= 8; x += 8) s += static_cast<uint64_t>(std::popcount(static_cast<uint32_t>(row[x >> 3])));
  }
  for (; x < end; ++x) s += packedSample(row, bpc, x);
  return s;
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

Raster8* decodeSoftMask(PdfImage* image) { return decodeSoftMaskReduced(image, 1, 1); }

Raster8* decodeSoftMaskReduced(PdfImage* image, int32_t reduceX, int32_t reduceY) {
  if (image == nullptr) return nullptr;
  const int32_t bpc = image->bitsPerComponent;
  if ((bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16) || image->colorSpace == nullptr ||
      image->colorSpace->kind != CS_DEVICE_GRAY)
    return nullptr;
  if (image->width <= 0 || image->height <= 0) return nullptr;
  const int32_t rx = reduceX < 1 ? 1 : (reduceX > image->width ? image->width : reduceX);
  const int32_t ry = reduceY < 1 ? 1 : (reduceY > image->height ? image->height : reduceY);
  if (!image->reader) {
    Raster8* kept = image->maskBitmap.get();
    if (kept == nullptr || (image->maskReduceX <= rx && image->maskReduceY <= ry)) return kept;
    // A finer mask than the one kept: read the stream again (an inline
    // image or a JPEG 2000 mask keeps what it has).
    if (image->doc == nullptr || (image->flags & INLINE) != 0 || image->value.kind != KIND_STREAM) return kept;
    image->reader.reset(image->doc->openStreamReader(image->value.stream));
    if (!image->reader || image->reader->kind == FILTER_JPX) {
      image->reader.reset();
      return kept;
    }
  }
  const bool inverted = maskInverted(image);
  const int32_t rowBytes = packedRowBytes(image->width, bpc);
  if (rowBytes <= 0) return nullptr;
  const int32_t outW = static_cast<int32_t>((static_cast<int64_t>(image->width) + rx - 1) / rx);
  const int32_t outH = static_cast<int32_t>((static_cast<int64_t>(image->height) + ry - 1) / ry);
  auto fresh = std::make_unique<Raster8>();
  MemBlock<uint8_t> row;
  MemBlock<uint64_t> sums;
  if (!fresh->init(outW, outH) || !fresh->hasPixels() || !row.allocate(static_cast<size_t>(rowBytes)) ||
      !sums.allocate(static_cast<size_t>(outW))) {
    image->reader.reset();
    image->maskBitmap.reset();
    return nullptr;
  }
  Raster8* mask = fresh.get();
  const int32_t bytes = bpc / 8;
  // Samples below 8 bits scale to 0-255 exactly (x 255, 85 or 17).
  const uint32_t scale = bpc < 8 ? 255u / ((1u << bpc) - 1) : 1;
  auto sample = [&](const uint8_t* src, int32_t x) -> uint32_t {
    uint32_t v = bpc < 8 ? packedSample(src, bpc, x) * scale : src[static_cast<int64_t>(x) * bytes];
    return inverted ? 255 - v : v;
  };
  for (int32_t by = 0; by < outH; ++by) {
    // One output row from up to ry data rows (16-bit samples keep their high
    // byte); rows the data lacks count as 0.
    const int32_t rows = by == outH - 1 ? image->height - by * ry : ry;
    std::memset(sums.get(), 0, static_cast<size_t>(outW) * sizeof(uint64_t));
    for (int32_t r = 0; r < rows; ++r) {
      if (readImageRow(image->reader.get(), row.get(), rowBytes) <= 0) continue;
      const uint8_t* src = row.get();
      if (rx == 1) {
        for (int32_t x = 0; x < outW; ++x) sums[x] += sample(src, x);
      } else {
        // Column by column, each block of rx samples summed in one run: no
        // division per sample, and whole bytes summed straight (an
        // inverted block sums to cols x 255 less its samples).
        int32_t x = 0;
        for (int32_t bx = 0; bx < outW; ++bx) {
          const int32_t end = image->width - x < rx ? image->width : x + rx;
          uint64_t s = 0;
          if (bpc >= 8) {
            const int32_t n = end - x;
            for (; x < end; ++x) s += src[static_cast<int64_t>(x) * bytes];
            if (inverted) s = 255u * static_cast<uint64_t>(n) - s;
          } else {
            const int32_t n = end - x;
            s = scale * packedRunSum(src, bpc, x, end);
            x = end;
            if (inverted) s = 255u * static_cast<uint64_t>(n) - s;
          }
          sums[bx] += s;
        }
      }
    }
    uint8_t* dst = mask->rowAt(rasterRowOf(outH, by));
    for (int32_t bx = 0; bx < outW; ++bx) {
      const int64_t cols = bx == outW - 1 ? image->width - static_cast<int64_t>(bx) * rx : rx;
      const uint64_t n = static_cast<uint64_t>(cols) * static_cast<uint64_t>(rows);
      dst[bx] = static_cast<uint8_t>((sums[bx] + n / 2) / n);
    }
  }
  image->reader.reset();
  image->maskBitmap = std::move(fresh);
  image->maskReduceX = rx;
  image->maskReduceY = ry;
  return mask;
}

}  // namespace vex
