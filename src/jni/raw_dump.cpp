/*
 * Writes a surface to disk as a short header and its raw rows, and reads such a file back. The
 * reader does its checking in the constructor and leaves the file positioned at the first pixel
 * byte. readPixels continues from there without seeking, so a second call would not start over.
 */
#include "jni/raw_dump.h"

#include <cstdio>

namespace vex {

namespace {

void putLe32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

int32_t getLe32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

bool saveRawDump(const char* path, const PixelSurface& s) {
  // The header has only 32 signed bits for the stride, so a larger one is refused before the file
  // is created.
  if (path == nullptr || s.pixels == nullptr || s.stride > INT32_MAX) return false;
  FILE* f = std::fopen(path, "wb+");
  if (f == nullptr) return false;
  uint8_t header[16];
  putLe32(header, s.width);
  putLe32(header + 4, s.height);
  putLe32(header + 8, static_cast<int32_t>(s.stride));
  putLe32(header + 12, s.format);
  bool ok = std::fwrite(header, 1, 16, f) == 16;
  // The first short write ends the loop, but the file is still closed below.
  for (int32_t y = 0; ok && y < s.height; y++) {
    ok = std::fwrite(s.row(y), 1, static_cast<size_t>(s.stride), f) == static_cast<size_t>(s.stride);
  }
  // The close flushes the last buffered bytes: its failure is a failed dump.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

RawDumpReader::RawDumpReader(const char* path) {
  if (path == nullptr) return;
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return;
  // Kept before the checks, so the destructor closes the file whichever of them returns early.
  file_ = f;
  uint8_t h[16];
  if (std::fread(h, 1, 16, f) != 16) return;
  header_ = {getLe32(h), getLe32(h + 4), getLe32(h + 8), getLe32(h + 12)};
  const RawDumpHeader& d = header_;
  if (d.width <= 0 || d.width > kMaxRawDumpSide || d.height <= 0 || d.height > kMaxRawDumpSide) return;
  if (d.format < PIXEL_RGBA_8888 || d.format > PIXEL_RGBA_4444) return;
  const int64_t rowBytes = static_cast<int64_t>(d.width) * (d.format == PIXEL_RGBA_8888 ? 4 : 2);
  if (d.stride < rowBytes) return;
  if (std::fseek(f, 0, SEEK_END) != 0) return;
  const long size = std::ftell(f);
  // The stride has no upper limit of its own; the file's size bounds it. Extra bytes at the end
  // are accepted. The seek undoes the jump to the end and skips the header.
  if (size < 0 || size - 16 < pixelBytes() || std::fseek(f, 16, SEEK_SET) != 0) return;
  ok_ = true;
}

RawDumpReader::~RawDumpReader() {
  if (file_ != nullptr) std::fclose(static_cast<FILE*>(file_));
}

bool RawDumpReader::readPixels(uint8_t* dest) {
  if (!ok_ || dest == nullptr) return false;
  const size_t n = static_cast<size_t>(pixelBytes());
  return std::fread(dest, 1, n, static_cast<FILE*>(file_)) == n;
}

}  // namespace vex
