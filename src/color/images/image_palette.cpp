// The palette path of one-component images: 1-bit images and 8-bit gray
// images become a raster of palette indices and a 256-entry table instead
// of a 32-bit bitmap; large ones are reduced by averaging.
#include <cstring>

#include "color/color_space.h"
#include "color/images/image_rows.h"
#include "color/images/pdf_image.h"

namespace vex {

namespace {

void sampleBgra(const ColorSpace* cs, int32_t v, uint8_t* out) {
  ColorValue c;
  c.c[0] = v;
  out[0] = out[1] = out[2] = 0;
  cs->toBgra(c, out);
  out[3] = 255;
}

// Entries 0 and 255 are the two colours of the bits; the ones between blend
// them, for the averaged indices of reduced images.
void fillOneBitPalette(const PdfImage* image, uint8_t* palette) {
  const bool decode = (image->flags & HAS_DECODE) != 0;
  const bool indexed = image->colorSpace->kind == CS_INDEXED;
  sampleBgra(image->colorSpace, decode ? image->decodeMin[0] : 0, palette);
  sampleBgra(image->colorSpace, decode ? image->decodeMax[0] : indexed ? 1 : 255, palette + 255 * 4);
  for (int32_t i = 1; i < 255; ++i) {
    for (int32_t c = 0; c < 3; ++c)
      palette[i * 4 + c] = static_cast<uint8_t>((palette[c] * (255 - i) + palette[255 * 4 + c] * i) / 255);
    palette[i * 4 + 3] = 255;
  }
}

uint8_t bitIndex(const uint8_t* row, int32_t x) { return packedSample(row, 1, x) ? 255 : 0; }

// One output row of a 1-bit image reduced by step (1, 2 or 4): each index
// averages step neighbouring bits; the pixels of the last partial byte are
// taken as they are.
void reduceBitRow(const uint8_t* row, int32_t width, int32_t step, uint8_t* dst, int32_t outWidth) {
  const int32_t wholeBytesEnd = width & ~7;
  for (int32_t x = 0; x < outWidth; ++x) {
    const int32_t first = x * step;
    if (step == 1 || first >= wholeBytesEnd) {
      dst[x] = bitIndex(row, first);
      continue;
    }
    int32_t sum = 0;
    for (int32_t i = 0; i < step; ++i) sum += bitIndex(row, first + i);
    dst[x] = static_cast<uint8_t>(step == 2 ? sum >> 1 : sum >> 2);
  }
}

// Four neighbouring samples averaged; the last group of a row averages only
// the samples the row has.
void reduceGrayRow(const uint8_t* row, int32_t width, uint8_t* dst, int32_t outWidth) {
  for (int32_t x = 0; x < outWidth; ++x) {
    const int32_t first = 4 * x;
    const int32_t count = width - first < 4 ? width - first : 4;
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += row[first + i];
    dst[x] = static_cast<uint8_t>(count == 4 ? sum >> 2 : sum / count);
  }
}

// Fills the index raster at the given step from the image rows; false when
// it or the row buffer cannot be made.
bool buildIndexRaster(PdfImage* image, int32_t step) {
  const int32_t bpc = image->bitsPerComponent;
  const int32_t rowBytes = packedRowBytes(image->width, bpc);
  const int32_t outWidth = reducedSize(image->width, step), outHeight = reducedSize(image->height, step);
  auto raster = std::make_unique<Raster8>();
  if (rowBytes <= 0 || image->height <= 0 ||
      static_cast<int64_t>(outWidth) * outHeight > kMaxDecodedPixels || !raster->init(outWidth, outHeight) ||
      !raster->hasPixels())
    return false;
  MemBlock<uint8_t> row;
  if (!row.allocate(static_cast<size_t>(rowBytes))) return false;
  StreamFilter* reader = image->reader.get();
  for (int32_t k = 0; k < outHeight; ++k) {
    uint8_t* dst = raster->rowAt(rasterRowOf(outHeight, k));
    if (readImageRow(reader, row.get(), rowBytes) <= 0) std::memset(dst, 0, static_cast<size_t>(outWidth));
    else if (bpc == 1) reduceBitRow(row.get(), image->width, step, dst, outWidth);
    else if (step == 1) std::memcpy(dst, row.get(), static_cast<size_t>(outWidth));
    else reduceGrayRow(row.get(), image->width, dst, outWidth);
    if (k + 1 < outHeight) skipImageRows(reader, row.get(), rowBytes, step - 1);
  }
  image->indexBitmap = std::move(raster);
  return true;
}

}  // namespace

Raster8* buildImagePalette(PdfImage* image, uint8_t palette[1024]) {
  if (image == nullptr) return nullptr;
  if (image->indexBitmap) {
    if (image->savedPalette) std::memcpy(palette, image->savedPalette.get(), 1024);
    return image->indexBitmap.get();
  }
  const ColorSpace* cs = image->colorSpace;
  if ((image->flags & (IMAGE_MASK | SMASK_IN_DATA)) != 0 || cs == nullptr || imageRowComponents(image) != 1) return nullptr;
  const int64_t n = static_cast<int64_t>(image->width) * image->height;
  int32_t step;
  if (image->bitsPerComponent == 1) {
    fillOneBitPalette(image, palette);
    if (!image->reader) return nullptr;
    step = n <= 0x2000000 ? 1 : n <= 0x8000000 ? 2 : 4;
  } else if (image->bitsPerComponent == 8 && (cs->kind == CS_DEVICE_GRAY || cs->kind == CS_CAL_GRAY)) {
    const bool inverted = (image->flags & HAS_DECODE) != 0 && image->decodeMax[0] < image->decodeMin[0];
    for (int32_t i = 0; i < 256; ++i) {
      const uint8_t g = static_cast<uint8_t>(inverted ? 255 - i : i);
      palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = g;
      palette[i * 4 + 3] = 255;
    }
    if (!image->reader) return nullptr;
    step = n <= 0x4000000 ? 1 : 4;
  } else {
    return nullptr;
  }
  if (!buildIndexRaster(image, step)) {
    image->reader.reset();
    return nullptr;
  }
  image->reader.reset();
  if (!image->savedPalette && !image->savedPalette.allocate(1024)) {
    // Without room for the saved entries the raster cannot be handed out again.
    image->indexBitmap.reset();
    return nullptr;
  }
  std::memcpy(image->savedPalette.get(), palette, 1024);
  return image->indexBitmap.get();
}

}  // namespace vex
