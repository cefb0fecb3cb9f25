// Affine draws of 32-bit rasters: colours averaged over the part of the
// footprint on the source, alpha over the whole footprint (so the image's
// edges fade out). Every destination pixel is rewritten.
#include "raster/affine_kernels.h"
#include "raster/raster32.h"

namespace vex {

namespace {

inline void putFootprint(uint8_t* out, const FootprintSums<4>& r) {
  if (!r.inside) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  for (int b = 0; b < 3; ++b) out[b] = footprintByte(r.T[b], r.areaDiv);
  out[3] = footprintByte(r.T[3], r.fullDiv);
}

}  // namespace

int32_t Raster32::drawAffine(const Matrix& m, const int32_t origin[2], Raster* dest) const {
  AffineWalk w;
  if (const int s = affineStart(*this, m, origin, dest, 32, w); s != 2) return s;
  drawAreaFootprints<4>(*this, w, dest, putFootprint);
  return 1;
}

int32_t Raster32::drawAffineSmooth(const Matrix& m, const int32_t origin[2], Raster* dest) const {
  AffineWalk w;
  if (const int s = affineStart(*this, m, origin, dest, 32, w); s != 2) return s;
  if (!drawSmoothFootprints<4>(*this, w, dest, putFootprint)) return drawAffineBilinear(m, origin, dest);
  return 1;
}

int32_t Raster32::drawAffineBilinear(const Matrix& m, const int32_t origin[2], Raster* dest) const {
  AffineWalk w;
  if (const int s = affineStart(*this, m, origin, dest, 32, w); s != 2) return s;
  const int64_t W = width, H = height;
  auto pixel = [&](int64_t x, int64_t y) {
    return rowAt(static_cast<int32_t>(y)) + x * 4;
  };
  if (width == 1 || height == 1) {
    // A source one pixel wide (or high): pixels inside it take the source
    // pixel under them, the others are left as they are.
    walkAffine(w, dest, [&](uint8_t* out, int64_t X, int64_t Y) {
      const int64_t x = X >> 26, y = Y >> 26;
      if (x < 0 || x >= W || y < 0 || y >= H) return;
      const uint8_t* s = pixel(width == 1 ? 0 : x, height == 1 ? 0 : y);
      for (int b = 0; b < 4; ++b) out[b] = s[b];
    });
    return 1;
  }
  walkAffine(w, dest, [&](uint8_t* out, int64_t X, int64_t Y) {
    // Positions rounded to 1/256 pixel.
    const int64_t px = (X + 0x20000) >> 18, py = (Y + 0x20000) >> 18;
    const int64_t x = px >> 8, y = py >> 8;
    const uint32_t fx = static_cast<uint32_t>(px & 255), fy = static_cast<uint32_t>(py & 255);
    if (px >= 0 && py >= 0 && x < W - 1 && y < H - 1) {
      const uint8_t* a = pixel(x, y);
      const uint8_t* c = a + stride;
      for (int b = 0; b < 4; ++b) {
        const uint32_t top = a[b] * (256 - fx) + a[b + 4] * fx;
        const uint32_t bottom = c[b] * (256 - fx) + c[b + 4] * fx;
        out[b] = static_cast<uint8_t>((top * (256 - fy) + bottom * fy) >> 16);
      }
      return;
    }
    if (px < -256 || py < -256 || x >= W || y >= H) {
      out[0] = out[1] = out[2] = out[3] = 0;
      return;
    }
    // The band one pixel wide around the source: colours interpolated along
    // the edge from the pixels inside, alpha also scaled by their weight
    // across the edge.
    uint32_t wx0 = 256 - fx, wx1 = fx, wy0 = 256 - fy, wy1 = fy;
    int64_t xa = x, xb = x + 1, ya = y, yb = y + 1;
    if (x < 0) { xa = xb = 0; wx0 = 0; }           // left band: column 0 weighs fx
    else if (x >= W - 1) { xa = xb = W - 1; wx1 = 0; }  // right band: column W - 1 weighs 256 - fx
    if (y < 0) { ya = yb = 0; wy0 = 0; }
    else if (y >= H - 1) { ya = yb = H - 1; wy1 = 0; }
    const uint32_t across = (wx0 + wx1) * (wy0 + wy1);  // weight inside, of 65536
    // Along the edge: normalised interpolation between the two inside pixels.
    const uint32_t ax0 = x < 0 || x >= W - 1 ? 256 : wx0, ax1 = x < 0 || x >= W - 1 ? 0 : wx1;
    const uint32_t ay0 = y < 0 || y >= H - 1 ? 256 : wy0, ay1 = y < 0 || y >= H - 1 ? 0 : wy1;
    const uint8_t* p00 = pixel(xa, ya);
    const uint8_t* p10 = pixel(xb, ya);
    const uint8_t* p01 = pixel(xa, yb);
    const uint8_t* p11 = pixel(xb, yb);
    uint64_t v[4];
    for (int b = 0; b < 4; ++b) {
      const uint64_t top = p00[b] * ax0 + p10[b] * ax1;
      const uint64_t bottom = p01[b] * ax0 + p11[b] * ax1;
      v[b] = top * ay0 + bottom * ay1;  // value << 16
    }
    for (int b = 0; b < 3; ++b) out[b] = static_cast<uint8_t>(v[b] >> 16);
    out[3] = static_cast<uint8_t>((v[3] * across) >> 32);
  });
  return 1;
}

}  // namespace vex
