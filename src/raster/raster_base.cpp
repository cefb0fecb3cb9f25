#include "raster/raster_base.h"

int64_t rasterBufferBytes(int64_t width, int64_t height, int64_t stride, int64_t bytesPerPixel) {
  if (width < 0 || height < 0 || stride < 0 || bytesPerPixel <= 0) return -1;
  if (width > kRasterMaxBytes || height > kRasterMaxBytes || stride > kRasterMaxBytes) return -1;
  if (stride < width * bytesPerPixel) return -1;
  const int64_t total = stride * height;  // both below 2^31: no overflow
  if (total > kRasterMaxBytes) return -1;
  return total;
}

Raster::~Raster() {
  pixels = nullptr;
  width = 0;
  height = 0;
  stride = 0;
  bitsPerPixel = 0;
}

void Raster::saveBmp(FileStream&, int32_t) const {}
