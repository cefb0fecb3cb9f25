// The raw pixel dump of DIB.saveRaw and BMP.saveRaw: a 16-byte little-endian
// header {width, height, stride, format} followed by stride x height pixel
// bytes exactly as held in memory. Every write is checked, and a dump is
// read back only when its header describes the target and the file holds
// every byte the header announces.
#pragma once

#include <cstdint>

#include "jni/pixel_surface.h"

namespace vex {

struct RawDumpHeader {
  int32_t width;
  int32_t height;
  int32_t stride;
  int32_t format;
};

// Largest side a dump may declare.
constexpr int32_t kMaxRawDumpSide = 65536;

// Writes the surface; false when the file cannot be created or any write or
// the close fails (what was written stays; the caller decides).
bool saveRawDump(const char* path, const PixelSurface& s);

// An open dump whose header has been read and checked against the file's size.
class RawDumpReader {
 public:
  // Opens the file and reads the header: ok() when it is a dump of a
  // positive size within kMaxRawDumpSide, a stride of at least one row of
  // its format, a known format, and the file holds stride x height bytes
  // after the header.
  explicit RawDumpReader(const char* path);
  ~RawDumpReader();
  RawDumpReader(const RawDumpReader&) = delete;
  RawDumpReader& operator=(const RawDumpReader&) = delete;

  bool ok() const { return ok_; }
  const RawDumpHeader& header() const { return header_; }
  int64_t pixelBytes() const { return static_cast<int64_t>(header_.stride) * header_.height; }
  // Reads the pixel bytes into dest (pixelBytes() of room); false on a short
  // read.
  bool readPixels(uint8_t* dest);

 private:
  void* file_ = nullptr;
  RawDumpHeader header_{};
  bool ok_ = false;
};

}  // namespace vex
