// Writing 8-bit PNG files for the commands that produce pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vex {

// Writes rows of `channels` bytes per pixel (1 gray, 3 RGB) as an 8-bit PNG;
// row(y) gives row y's bytes, asked for once per row from the top. Pixels of
// the rows given may be wider (inBytesPerPixel, 0 for `channels`): their
// first `channels` bytes are written.
bool writePngRows(const std::string& path, int32_t w, int32_t h, int channels,
                  const std::function<const uint8_t*(int32_t y)>& row, int inBytesPerPixel = 0);
// The same from one buffer of h rows.
bool writePng(const std::string& path, int32_t w, int32_t h, int channels, const std::vector<uint8_t>& pixels);

}  // namespace vex
