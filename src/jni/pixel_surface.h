// Pixel buffers the Java side hands over (DIBs, locked bitmaps) seen as one
// kind of surface: a size, a row stride and one of three pixel formats, with
// the exact conversions between them and the clipped copy and fill that the
// DIB and BMP exports share.
#pragma once

#include <cstdint>

namespace vex {

// Format codes (also the format word of raw dumps).
enum : int32_t {
  PIXEL_RGBA_8888 = 0,  // bytes R, G, B, A (DIBs too)
  PIXEL_RGB_565 = 1,    // (R5 << 11) | (G6 << 5) | B5, little-endian
  PIXEL_RGBA_4444 = 2,  // (R4 << 12) | (G4 << 8) | (B4 << 4) | A4, little-endian
};

struct PixelSurface {
  uint8_t* pixels;
  int32_t width;
  int32_t height;
  int64_t stride;  // bytes from one row to the next
  int32_t format;

  int32_t bytesPerPixel() const { return format == PIXEL_RGBA_8888 ? 4 : 2; }
  uint8_t* row(int64_t y) const { return pixels + y * stride; }
};

// A 16-bit pixel to bytes R, G, B, A and back (alpha dropped for 565).
inline void unpack565(uint16_t v, uint8_t out[4]) {
  out[0] = static_cast<uint8_t>((v >> 8) & 0xF8);
  out[1] = static_cast<uint8_t>((v >> 3) & 0xFC);
  out[2] = static_cast<uint8_t>((v << 3) & 0xFF);
  out[3] = 255;
}
inline void unpack4444(uint16_t v, uint8_t out[4]) {
  out[0] = static_cast<uint8_t>((v >> 8) & 0xF0);
  out[1] = static_cast<uint8_t>((v >> 4) & 0xF0);
  out[2] = static_cast<uint8_t>(v & 0xF0);
  out[3] = static_cast<uint8_t>((v << 4) & 0xFF);
}
inline uint16_t pack565(const uint8_t p[4]) {
  return static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
}
inline uint16_t pack4444(const uint8_t p[4]) {
  return static_cast<uint16_t>(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) | (p[2] & 0xF0) | (p[3] >> 4));
}

// Pixel x of a row as bytes R, G, B, A, and stored from them.
void loadPixel(const PixelSurface& s, const uint8_t* row, int32_t x, uint8_t out[4]);
void storePixel(const PixelSurface& s, uint8_t* row, int32_t x, const uint8_t p[4]);

// The part of a w x h source placed at (x, y) that falls inside a W x H
// target: target start, source start and count along one axis.
struct ClipSpan {
  int32_t target;
  int32_t source;
  int32_t count;  // 0: nothing
};
ClipSpan clipSpan(int64_t pos, int64_t size, int64_t targetSize);

// Copies src into dst with its (0, 0) at (x, y), clipped, converting the
// format, without blending.
void copySurface(const PixelSurface& src, const PixelSurface& dst, int32_t x, int32_t y);

// Fills the clipped rectangle with a colour 0xAARRGGBB: alpha >= 0xFD or
// mode 1 stores the colour, alpha 3 to 0xFC (mode not 1) blends it over the
// pixels giving opaque results, alpha below 3 does nothing.
void fillSurfaceRect(const PixelSurface& s, uint32_t color, int32_t x, int32_t y, int32_t w, int32_t h,
                     int32_t mode);

// Premultiplies colour by alpha (RGB_565: nothing).
void multiplySurfaceAlpha(const PixelSurface& s);
// Inverts the colour bits over stride x height bytes, alpha kept.
void invertSurface(const PixelSurface& s);

// Copies a surface into rows of 4-byte R, G, B, A pixels (unpacking) and
// packs such rows back into it, over the smaller of the two sizes.
void unpackSurface(const PixelSurface& s, uint8_t* rgba, int64_t rgbaStride, int32_t w, int32_t h);
void packSurface(const PixelSurface& s, const uint8_t* rgba, int64_t rgbaStride, int32_t w, int32_t h);

}  // namespace vex
