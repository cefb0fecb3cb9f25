// saveBmp of the 8 and 32-bit rasters: straight to the C file handle of the
// stream, at its current position (the stream's base offset plays no part).
#include "base/io_stream.h"
#include "raster/bmp_writer.h"
#include "raster/raster32.h"
#include "raster/raster8.h"

namespace vex {

void Raster8::saveBmp(FileStream& file, int32_t topDown) const { writeRasterBmp(file.file, *this, topDown); }

void Raster32::saveBmp(FileStream& file, int32_t topDown) const { writeRasterBmp(file.file, *this, topDown); }

}  // namespace vex
