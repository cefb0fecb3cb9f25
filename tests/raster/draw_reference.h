// Double-precision oracles of the scaled and affine raster draws: exact box
// filters over the source, bilinear interpolation, and supersampling, read
// straight from the raster bytes (bpp bytes a pixel, channel c).
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "raster/raster_base.h"

namespace vex {

namespace drawref {

// The part of destination pixel (i, j) covered by the rectangle (x0, y0) -
// (x1, y1) (either order) and clipped to a dw x dh destination, mapped back to
// the source: [u0, u1) x [v0, v1) in source pixels, cov the covered fraction of
// the destination pixel. False when nothing is covered.
struct Footprint {
  double u0, u1, v0, v1, cov;
};
bool scaledFootprint(const double rect[4], int w, int h, int dw, int dh, int i, int j, Footprint& f);

// Area-weighted average of channel c over [u0, u1) x [v0, v1).
double boxAverage(const Raster& src, int c, double u0, double u1, double v0, double v1);

// Sample of channel c at pixel (x, y), 0 outside the source.
double sampleAt(const Raster& src, int c, long x, long y);

// The filtered scaled draw's interpolation at source position (u, v): the
// pixel under it and the next one on each axis, only those that exist.
double bilinearClamped(const Raster& src, int c, double u, double v);

// Mean of channel c over the 16 x 16 sub-pixel centres of destination pixel
// (i, j), each mapped through inv (destination device pixel to source pixel:
// x' = a x + c y + e, y' = b x + d y + f) and point-sampled (0 outside).
double supersample(const Raster& src, int c, const double inv[6], double i, double j);

// Fills every pixel byte with uniform random values.
void fillRandom(Raster& r, std::mt19937& rng);

}  // namespace drawref

}  // namespace vex
