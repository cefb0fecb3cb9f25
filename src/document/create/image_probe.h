// Header probes of images given to the document: only the size and colour
// space are read; the data are never decoded here.
#pragma once

#include <cstdint>

namespace vex {

struct ImageHeader {
  int32_t width;
  int32_t height;
  int32_t colorSpace;  // JPEG: libjpeg's J_COLOR_SPACE value; JPEG 2000: 0
};

// JPEG bytes: true with the header's size and colour space, false when
// libjpeg cannot read a header (any libjpeg error counts as a bad header).
bool probeJpegHeader(const uint8_t* data, int64_t length, ImageHeader* header);

// A JPEG 2000 file: a raw codestream when the data start FF 4F, else a JP2
// file. first2 are the file's first two bytes (fewer: the length given).
// True with the image size when OpenJPEG reads the header.
bool probeJpxFile(const char* path, const uint8_t* first2, int64_t length, ImageHeader* header);

}  // namespace vex
