#include "png_out.h"

#include <png.h>

#include <cstdio>

namespace vex {

bool writePngRows(const std::string& path, int32_t w, int32_t h, int channels,
                  const std::function<const uint8_t*(int32_t y)>& row) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = png != nullptr && info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) != 0) ok = false;
  if (ok) {
    png_init_io(png, f);
    // The fastest deflate level: rendered pages are mostly runs of one
    // colour, which it finds as well as the slower levels.
    png_set_compression_level(png, 1);
    // Rendered pages are mostly flat colour: without row filters the files
    // are no larger and writing takes half the time.
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(row(y)));
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 && ok;
}

bool writePng(const std::string& path, int32_t w, int32_t h, int channels, const std::vector<uint8_t>& pixels) {
  return writePngRows(path, w, h, channels,
                      [&](int32_t y) { return &pixels[static_cast<size_t>(y) * w * channels]; });
}

}  // namespace vex
