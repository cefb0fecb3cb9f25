// What every image decoder shares: reading whole packed rows from a reader
// that may hand out less than asked, the checked sizes of rows and rasters,
// the choice of full, half or quarter size, and samples of packed rows.
#pragma once

#include <cstdint>
#include <functional>

#include "filters/stream_filter.h"

namespace vex {

class PdfImage;

// The most pixels a reduced or full-size colour or palette raster may hold:
// the largest size the size rules give an ordinary image. Larger images are
// refused instead of allocated.
constexpr int64_t kMaxDecodedPixels = 0x5000000;
// The longest packed sample row a decoder reads into its row buffer.
constexpr int64_t kMaxImageRowBytes = 0x4000000;

// Fills buf with n bytes from read(dst, count) (a count delivered, <= 0 at
// the end), calling it until the row is full or the data ends: decoders hand
// out rows in pieces. The count read; when it is above 0 but short, the rest
// of the row is zero.
template <typename Read>
int32_t readWholeRow(Read read, uint8_t* buf, int32_t n) {
  int32_t got = 0;
  while (got < n) {
    const int32_t r = read(buf + got, n - got);
    if (r <= 0) break;
    got += r > n - got ? n - got : r;
  }
  if (got > 0 && got < n) {
    for (int32_t i = got; i < n; ++i) buf[i] = 0;
  }
  return got;
}
// readWholeRow from an image's reader.
int32_t readImageRow(StreamFilter* reader, uint8_t* buf, int32_t n);
// Reads count rows into buf and drops them.
void skipImageRows(StreamFilter* reader, uint8_t* buf, int32_t n, int32_t count);

// The alpha component of JPEG 2000 data that carries its own, read after
// the colour rows: rows output rows of every step-th data row (the first data
// row first), each handed to put(k, samples) with the full-width row of
// alpha samples (the caller takes every step-th one). Nothing for any other
// image or when the row buffer cannot be had.
void readJpxAlphaRows(PdfImage* image, int32_t step, int32_t rows,
                      const std::function<void(int32_t k, const uint8_t* samples)>& put);

// Bytes of a packed row of width pixels of bitsPerPixel bits, or -1 when it
// passes kMaxImageRowBytes or a size is not positive.
int32_t packedRowBytes(int64_t width, int64_t bitsPerPixel);

// Output size of width or height at a step of 1, 2 or 4: (n + step - 1) / step.
inline int32_t reducedSize(int32_t n, int32_t step) {
  return static_cast<int32_t>((static_cast<int64_t>(n) + step - 1) / step);
}

// The step of decodeImage's size rule (1 full, 2 half, 4 quarter) by the
// 64-bit pixel count, or 0 when even the chosen size passes
// kMaxDecodedPixels.
int32_t colorDecodeStep(const PdfImage* image);

// The samples per pixel the image's rows hold: its colour space's component
// count, or 0 (nothing to decode) without a space, for a count outside
// 1..16, or for a space whose row converters read pixels of another size
// (they would write more or fewer pixels than the row has).
int32_t imageRowComponents(const PdfImage* image);

// Sample i of a packed row of bpc-bit samples (1, 2, 4, 8 or 16), most
// significant bits first.
inline uint32_t packedSample(const uint8_t* row, int32_t bpc, int64_t i) {
  switch (bpc) {
    case 1: return (row[i >> 3] >> (7 - (i & 7))) & 1u;
    case 2: return (row[i >> 2] >> (6 - 2 * (i & 3))) & 3u;
    case 4: return (row[i >> 1] >> (4 - 4 * (i & 1))) & 15u;
    case 8: return row[i];
    case 16: return static_cast<uint32_t>(row[2 * i]) << 8 | row[2 * i + 1];
    default: {
      // Any other depth: bpc bits across byte boundaries.
      uint32_t v = 0;
      const int64_t bit0 = i * bpc;
      for (int32_t b = 0; b < bpc; ++b) {
        const int64_t bit = bit0 + b;
        v = v << 1 | ((row[bit >> 3] >> (7 - (bit & 7))) & 1u);
      }
      return v;
    }
  }
}

// A raster row of the image's sample row y: the first image row goes to the
// raster's last row.
inline int32_t rasterRowOf(int32_t outHeight, int32_t k) { return outHeight - 1 - k; }

}  // namespace vex
