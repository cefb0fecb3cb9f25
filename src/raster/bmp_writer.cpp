#include "raster/bmp_writer.h"

#include <cstring>

#include "raster/raster_base.h"

namespace vex {

namespace {

void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

void writeRasterBmp(std::FILE* f, const Raster& r, int32_t topDown) {
  if (!f || (r.bitsPerPixel != 8 && r.bitsPerPixel != 32)) return;
  if (r.width < 0 || r.height < 0) return;
  const bool indexed = r.bitsPerPixel == 8;
  const int64_t pixelRow = r.rowBytes();
  const int64_t bmpRow = (pixelRow + 3) & ~int64_t(3);
  const int64_t rows = r.width > 0 ? r.height : 0;
  if (rows > 0 && !r.pixels) return;
  const uint32_t dataOffset = indexed ? 1078 : 54;
  const int64_t fileSize = dataOffset + bmpRow * rows;
  if (fileSize > 0xFFFFFFFFLL) return;

  uint8_t fileHeader[14] = {'B', 'M'};
  put32(fileHeader + 2, static_cast<uint32_t>(fileSize));
  put32(fileHeader + 10, dataOffset);

  uint8_t info[40 + 1024] = {};
  put32(info, 40);
  put32(info + 4, static_cast<uint32_t>(r.width));
  put32(info + 8, static_cast<uint32_t>(topDown ? -r.height : r.height));
  put16(info + 12, 1);
  put16(info + 14, static_cast<uint32_t>(r.bitsPerPixel));
  size_t infoSize = 40;
  if (indexed) {
    for (int k = 0; k < 256; ++k) {
      uint8_t* e = info + 40 + 4 * k;
      e[0] = e[1] = e[2] = static_cast<uint8_t>(255 - k);
      e[3] = 0;
    }
    infoSize += 1024;
  }
  if (std::fwrite(fileHeader, 1, sizeof fileHeader, f) != sizeof fileHeader) return;
  if (std::fwrite(info, 1, infoSize, f) != infoSize) return;
  if (rows == 0) return;

  if (r.stride == bmpRow && pixelRow == bmpRow) {
    std::fwrite(r.pixels, 1, static_cast<size_t>(bmpRow * rows), f);
    return;
  }
  // Rows with padding, or a stride other than the BMP row size: each row's
  // pixels, then zero bytes up to the row size BMP readers expect. Padding
  // bytes of the raster are never read (a view's buffer may end with the last
  // pixel).
  static const uint8_t zeros[4] = {0, 0, 0, 0};
  const size_t pad = static_cast<size_t>(bmpRow - pixelRow);
  for (int32_t y = 0; y < r.height; ++y) {
    if (std::fwrite(r.rowAt(y), 1, static_cast<size_t>(pixelRow), f) !=
        static_cast<size_t>(pixelRow))
      return;
    if (pad && std::fwrite(zeros, 1, pad, f) != pad) return;
  }
}

}  // namespace vex
