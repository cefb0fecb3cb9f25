/*
 * Reads, writes, clips, copies, fills and transforms pixels stored in one of three formats. Copies
 * and fills first cut their rectangle to the target with clipSpan, once per axis, then go row by
 * row. Where formats differ or colours blend, a pixel travels through loadPixel and storePixel as
 * four bytes R, G, B, A. The alpha and invert passes skip that route and run over the raw stride x
 * height bytes, row padding included.
 */
#include "jni/pixel_surface.h"

#include <cstring>

namespace vex {

namespace {

// Built byte by byte, so the value depends neither on the host's byte order nor on the alignment
// of p.
uint16_t load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void store16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

// x is not checked here, so callers clip first. It is widened before the multiplication to keep
// the byte offset from overflowing 32 bits. A format other than the two 16-bit ones is taken as
// four bytes per pixel.
void loadPixel(const PixelSurface& s, const uint8_t* row, int32_t x, uint8_t out[4]) {
  switch (s.format) {
    case PIXEL_RGB_565: unpack565(load16(row + 2 * static_cast<int64_t>(x)), out); break;
    case PIXEL_RGBA_4444: unpack4444(load16(row + 2 * static_cast<int64_t>(x)), out); break;
    default: std::memcpy(out, row + 4 * static_cast<int64_t>(x), 4); break;
  }
}

void storePixel(const PixelSurface& s, uint8_t* row, int32_t x, const uint8_t p[4]) {
  switch (s.format) {
    case PIXEL_RGB_565: store16(row + 2 * static_cast<int64_t>(x), pack565(p)); break;
    case PIXEL_RGBA_4444: store16(row + 2 * static_cast<int64_t>(x), pack4444(p)); break;
    default: std::memcpy(row + 4 * static_cast<int64_t>(x), p, 4); break;
  }
}

// The 64-bit parameters let pos + size be formed from two 32-bit values without overflow. Example:
// pos -3, size 10, target 5 gives {0, 3, 5}, so source pixels 3 to 7 land on target pixels 0 to 4.
ClipSpan clipSpan(int64_t pos, int64_t size, int64_t targetSize) {
  if (pos >= targetSize || pos + size <= 0 || size <= 0) return {0, 0, 0};
  if (pos <= 0) {
    const int64_t end = pos + size < targetSize ? pos + size : targetSize;
    // The target starts at 0 here, so the end coordinate is also the count.
    return {0, static_cast<int32_t>(-pos), static_cast<int32_t>(end)};
  }
  const int64_t room = targetSize - pos;
  return {static_cast<int32_t>(pos), 0, static_cast<int32_t>(size < room ? size : room)};
}

void copySurface(const PixelSurface& src, const PixelSurface& dst, int32_t x, int32_t y) {
  if (src.pixels == nullptr || dst.pixels == nullptr) return;
  const ClipSpan cols = clipSpan(x, src.width, dst.width);
  const ClipSpan rows = clipSpan(y, src.height, dst.height);
  if (cols.count <= 0 || rows.count <= 0) return;
  for (int32_t r = 0; r < rows.count; r++) {
    const uint8_t* s = src.row(rows.source + r);
    uint8_t* d = dst.row(rows.target + r);
    // Equal formats keep their exact bits, as no channel is widened and packed again.
    if (src.format == dst.format) {
      const int64_t bpp = src.bytesPerPixel();
      std::memmove(d + cols.target * bpp, s + cols.source * bpp, static_cast<size_t>(cols.count * bpp));
      continue;
    }
    for (int32_t c = 0; c < cols.count; c++) {
      uint8_t p[4];
      loadPixel(src, s, cols.source + c, p);
      storePixel(dst, d, cols.target + c, p);
    }
  }
}

void fillSurfaceRect(const PixelSurface& s, uint32_t color, int32_t x, int32_t y, int32_t w, int32_t h,
                     int32_t mode) {
  if (s.pixels == nullptr || w < 1 || h < 1) return;
  const uint32_t a = color >> 24;
  const uint8_t c[4] = {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                        static_cast<uint8_t>(color), static_cast<uint8_t>(a)};
  // Decided before the low-alpha exit below, so mode 1 can store even a fully transparent colour
  // and thus clear pixels. The stored alpha is the colour's own: 0xFD stays 0xFD in RGBA_8888.
  const bool store = a >= 0xFD || mode == 1;
  if (!store && a < 3) return;
  const ClipSpan cols = clipSpan(x, w, s.width);
  const ClipSpan rows = clipSpan(y, h, s.height);
  if (cols.count <= 0 || rows.count <= 0) return;
  for (int32_t r = 0; r < rows.count; r++) {
    uint8_t* row = s.row(rows.target + r);
    for (int32_t i = 0; i < cols.count; i++) {
      const int32_t px = cols.target + i;
      if (store) {
        storePixel(s, row, px, c);
        continue;
      }
      uint8_t p[4];
      loadPixel(s, row, px, p);
      // The weights a and 256 - a add up to 256, so the shift is the whole division and the result
      // cannot pass 255. Example: a 128, colour 200 over pixel 100 gives (25600 + 12800) >> 8 =
      // 150.
      for (int k = 0; k < 3; k++) p[k] = static_cast<uint8_t>((c[k] * a + p[k] * (256 - a)) >> 8);
      p[3] = 255;
      storePixel(s, row, px, p);
    }
  }
}

// The result replaces the colours while alpha stays, so a second call would darken translucent
// pixels again.
void multiplySurfaceAlpha(const PixelSurface& s) {
  if (s.pixels == nullptr || s.format == PIXEL_RGB_565) return;
  const int64_t bytes = s.stride * s.height;
  if (s.format == PIXEL_RGBA_4444) {
    for (int64_t i = 0; i + 1 < bytes; i += 2) {
      const uint16_t v = load16(s.pixels + i);
      const uint32_t a = v & 0xF;
      if (a == 15) continue;
      if (a == 0) {
        store16(s.pixels + i, 0);
        continue;
      }
      // Using a + 1 makes the shift by 4 exact at full alpha and still gives 0 at alpha 0, so the
      // two shortcuts above agree with it. Example: channel 15 at alpha 7 becomes (15 * 8) >> 4 =
      // 7.
      const uint32_t r = (((v >> 12) & 0xF) * (a + 1)) >> 4;
      const uint32_t g = (((v >> 8) & 0xF) * (a + 1)) >> 4;
      const uint32_t b = (((v >> 4) & 0xF) * (a + 1)) >> 4;
      store16(s.pixels + i, static_cast<uint16_t>((r << 12) | (g << 8) | (b << 4) | a));
    }
    return;
  }
  for (int64_t i = 0; i + 3 < bytes; i += 4) {
    uint8_t* p = s.pixels + i;
    const uint32_t a = p[3];
    if (a == 255) continue;
    for (int k = 0; k < 3; k++) p[k] = a == 0 ? 0 : static_cast<uint8_t>((p[k] * (a + 1)) >> 8);
  }
}

void invertSurface(const PixelSurface& s) {
  if (s.pixels == nullptr) return;
  const int64_t bytes = s.stride * s.height;
  // The masks are laid out for a word loaded little-endian: the top byte is the alpha of an
  // RGBA_8888 pixel, and the lowest four bits of each half are the alpha of an RGBA_4444 pixel. A
  // 16-bit format has two pixels inverted per step.
  const uint32_t mask = s.format == PIXEL_RGBA_8888   ? 0x00FFFFFFu
                        : s.format == PIXEL_RGBA_4444 ? 0xFFF0FFF0u
                                                      : 0xFFFFFFFFu;
  int64_t i = 0;
  for (; i + 3 < bytes; i += 4) {
    uint32_t w;
    std::memcpy(&w, s.pixels + i, 4);
    w ^= mask;
    std::memcpy(s.pixels + i, &w, 4);
  }
  // An odd number of 16-bit pixels leaves one over: 6 bytes are one 4-byte step and this last
  // pixel.
  if (s.format != PIXEL_RGBA_8888 && i + 1 < bytes) {
    store16(s.pixels + i, static_cast<uint16_t>(load16(s.pixels + i) ^ (mask & 0xFFFF)));
  }
}

// There is no null check, so both buffers must be real. Output pixels beyond the smaller size keep
// what they held.
void unpackSurface(const PixelSurface& s, uint8_t* rgba, int64_t rgbaStride, int32_t w, int32_t h) {
  const int32_t cw = w < s.width ? w : s.width;
  const int32_t ch = h < s.height ? h : s.height;
  for (int32_t y = 0; y < ch; y++) {
    const uint8_t* row = s.row(y);
    uint8_t* out = rgba + y * rgbaStride;
    for (int32_t x = 0; x < cw; x++) loadPixel(s, row, x, out + 4 * static_cast<int64_t>(x));
  }
}

// Packing into a 16-bit format drops low bits without rounding: a red of 0x87 stored as RGB_565
// reads back as 0x80.
void packSurface(const PixelSurface& s, const uint8_t* rgba, int64_t rgbaStride, int32_t w, int32_t h) {
  const int32_t cw = w < s.width ? w : s.width;
  const int32_t ch = h < s.height ? h : s.height;
  for (int32_t y = 0; y < ch; y++) {
    uint8_t* row = s.row(y);
    const uint8_t* in = rgba + y * rgbaStride;
    for (int32_t x = 0; x < cw; x++) storePixel(s, row, x, in + 4 * static_cast<int64_t>(x));
  }
}

}  // namespace vex
