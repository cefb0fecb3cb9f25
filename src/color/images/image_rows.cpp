// Whole-row reads and the size rules shared by the image decoders.
#include "color/images/image_rows.h"

#include "base/mem_block.h"
#include "color/color_space.h"
#include "color/images/pdf_image.h"
#include "filters/jpx_filter.h"

namespace vex {

// Callers test for a result of 0 or less to detect a row with no data at all; a partial row still
// counts as read.
int32_t readImageRow(StreamFilter* reader, uint8_t* buf, int32_t n) {
  return readWholeRow([reader](uint8_t* dst, int32_t count) { return reader->read(dst, count); }, buf, n);
}

// Skipping means reading, so buf is overwritten and the caller must have finished with its row.
void skipImageRows(StreamFilter* reader, uint8_t* buf, int32_t n, int32_t count) {
  for (int32_t i = 0; i < count; ++i) (void)readImageRow(reader, buf, n);
}

void readJpxAlphaRows(PdfImage* image, int32_t step, int32_t rows,
                      const std::function<void(int32_t k, const uint8_t* samples)>& put) {
  if ((image->flags & JPX_ALPHA) == 0 || !image->reader || image->reader->kind != FILTER_JPX) return;
  JpxFilter* jpx = static_cast<JpxFilter*>(image->reader.get());
  MemBlock<uint8_t> row;
  if (!row.allocate(static_cast<size_t>(image->width))) return;
  auto read = [jpx](uint8_t* dst, int32_t n) { return readJpxAlpha(jpx, dst, n); };
  for (int32_t k = 0; k < rows; ++k) {
    // A row without data never reaches put, so the caller's alpha for it stays as it was.
    if (readWholeRow(read, row.get(), image->width) > 0) put(k, row.get());
    // With step 4 and rows 3, data rows 0, 4 and 8 are delivered and nothing is read past row 8.
    if (k + 1 < rows)
      for (int32_t i = 1; i < step; ++i) (void)readWholeRow(read, row.get(), image->width);
  }
}

int32_t packedRowBytes(int64_t width, int64_t bitsPerPixel) {
  // These bounds keep the 64-bit product below from overflowing.
  if (width <= 0 || bitsPerPixel <= 0 || width > INT32_MAX || bitsPerPixel > 256) return -1;
  // Rounds up to whole bytes: 10 one-bit pixels give 17 >> 3 = 2.
  const int64_t bytes = (width * bitsPerPixel + 7) >> 3;
  return bytes > kMaxImageRowBytes ? -1 : static_cast<int32_t>(bytes);
}

int32_t imageRowComponents(const PdfImage* image) {
  const ColorSpace* cs = image->colorSpace;
  if (cs == nullptr) return 0;
  const int32_t n = cs->componentCount;
  return n >= 1 && n <= kMaxColorComponents && cs->bytesPerPixel() == n ? n : 0;
}

int32_t colorDecodeStep(const PdfImage* image) {
  const int64_t n = static_cast<int64_t>(image->width) * image->height;
  int32_t step;
  if (image->flags & LARGE_FULL_SIZE) step = n > 0x5000000 ? 2 : 1;
  else step = n <= 0x2800000 ? 1 : n <= 0x5000000 ? 2 : 4;
  // 20000 x 20000 pixels at step 4 leave 25 million and pass; under LARGE_FULL_SIZE step 2 leaves
  // 100 million, so 0.
  const int64_t out = static_cast<int64_t>(reducedSize(image->width, step)) * reducedSize(image->height, step);
  return out > kMaxDecodedPixels ? 0 : step;
}

}  // namespace vex
