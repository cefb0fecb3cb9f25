// BMP files of the 8-bit and 32-bit rasters: uncompressed, a 14-byte file
// header and a 40-byte information header, little-endian; 8-bit files carry
// an inverted gray colour table (sample 0 white, 255 black) so that coverage
// masks read as ink on paper. Rows are written top row first as they stand in
// memory; topDown only negates the height field.
#pragma once

#include <cstdint>
#include <cstdio>

namespace vex {

class Raster;

// Writes r (8 or 32 bits per pixel) to f at its current position. Each row is
// written with the BMP row size (a multiple of 4 bytes), which is the
// raster's stride for every raster the engine allocates. Nothing is written
// when f is null or r has another depth.
void writeRasterBmp(std::FILE* f, const Raster& r, int32_t topDown);

}  // namespace vex
