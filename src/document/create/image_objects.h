// Image XObjects made from JPEG 2000 files, JPEG files or bytes (copied
// unchanged, only their headers read) and 32-bit bitmaps (deflated, alpha
// as a soft mask). Each returns the image's reference or {0, 0}; numbers
// taken before a failure are not given back. Callers hold the document
// mutex.
#pragma once

#include <cstdint>

#include "document/create/new_objects.h"

namespace vex {

class Raster;

ObjectRef newImageJpx(PdfDocument* doc, const char* path, bool interpolate);
ObjectRef newImageJpegFile(PdfDocument* doc, const char* path, bool interpolate);
ObjectRef newImageJpegData(PdfDocument* doc, const uint8_t* bytes, int64_t length, bool interpolate);
// swap: colour bytes taken in the order 2, 1, 0 of each pixel (B, G, R, A
// storage gives R, G, B); else 0, 1, 2. alpha: a soft mask from byte 3.
ObjectRef newImageFromBitmap(PdfDocument* doc, const Raster* bitmap, bool swap, bool alpha, bool interpolate);
// Always a soft mask, with Matte [r g b] of matte 0xRRGGBB.
ObjectRef newImageFromBitmapMatte(PdfDocument* doc, const Raster* bitmap, bool swap, uint32_t matte,
                                  bool interpolate);

}  // namespace vex
