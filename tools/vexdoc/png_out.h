// Writing 8-bit PNG files for the commands that produce pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vex {

// Writes rows of `channels` bytes per pixel (1 gray, 3 RGB) as an 8-bit PNG.
bool writePng(const std::string& path, int32_t w, int32_t h, int channels, const std::vector<uint8_t>& pixels);

}  // namespace vex
