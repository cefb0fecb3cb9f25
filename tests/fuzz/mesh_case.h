// One mesh-shading case from fuzz bytes, shared by the mesh fuzz target and
// the random-stream test: eight header bytes choose the shading type (4 to
// 7), the colour space, a Function, the bit counts (valid or not),
// VerticesPerRow (up to huge), the Decode ranges (up to huge) and the
// painting matrix; the rest is the packed vertex data. The shading is made
// from a one-object document, loaded and painted into small RGBA and gray
// targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/io_stream.h"
#include "base/pdf_object.h"
#include "color/shadings/pdf_shading.h"
#include "document/file/pdf_document.h"
#include "document/file/xref_repair.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "raster/raster8.h"

namespace vex {
namespace meshcase {

constexpr size_t kHeader = 8;

inline std::string dictionaryFor(const uint8_t* h, size_t dataLength) {
  static const char* const kSpaces[4] = {"/DeviceGray", "/DeviceRGB", "/DeviceCMYK", "[/Indexed /DeviceRGB 1 <FF000000FF00>]"};
  static const char* const kRanges[4] = {"0 200", "-1e9 1e9", "1e9 -1e9", "0 0"};
  const int type = 4 + (h[0] & 3);
  const bool function = (h[0] & 0x10) != 0;
  long vertices = (static_cast<long>(h[4]) << 8) | h[5];
  if (h[4] & 0x80) vertices = vertices * 65536 + 7;
  char text[640];
  snprintf(text, sizeof text,
           "<< /ShadingType %d /ColorSpace %s /BitsPerCoordinate %d /BitsPerComponent %d /BitsPerFlag %d "
           "/VerticesPerRow %ld /Decode [%s %s 0 1 0 1 0 1 0 1] %s /Length %zu >>",
           type, kSpaces[(h[0] >> 2) & 3], h[1] % 40, h[2] % 20, h[3] % 12, vertices, kRanges[h[6] & 3],
           kRanges[(h[6] >> 2) & 3],
           function ? "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0.5 1 0] /C1 [1 0 0.5 1] /N 1 >>" : "",
           dataLength);
  return text;
}

// Runs one case; false when the bytes are too few to make one.
inline bool run(const uint8_t* data, size_t size) {
  if (size < kHeader) return false;
  const uint8_t* h = data;
  std::string text = "%PDF-1.7\n1 0 obj\n" + dictionaryFor(h, size - kHeader) + "\nstream\n";
  text.append(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  text += "\nendstream\nendobj\n";
  MemoryStream stream(text.data(), static_cast<int64_t>(text.size()));
  PdfDocument doc;
  doc.reader = &stream;
  doc.fileLength = static_cast<int64_t>(text.size());
  rebuildXref(&doc, 0);
  PdfObject ref;
  setRefValue(&ref, 1, 0);
  std::unique_ptr<PdfShading> shading(createShading(&doc, &ref));
  if (!shading) return true;
  shading->load();
  // Scale from 1/16 to 16, sometimes far off or turned.
  const Fixed26 scale = (FIXED26_ONE >> 4) << (h[7] & 7);
  Matrix ctm = {scale, 0, 0, -scale, fixedFromInt(2), fixedFromInt(30)};
  if (h[7] & 0x08) ctm.e = fixedFromInt(1 << 20);
  if (h[7] & 0x10) ctm.b = ctm.c = scale / 3;
  Raster8 mask;
  Raster32 rgba;
  Raster16 gray;
  if (!mask.init(24, 20) || !rgba.initZeroed(24, 20, 96) || !gray.initZeroed(24, 20)) return true;
  for (int32_t y = 0; y < mask.height; ++y)
    for (int32_t x = 0; x < mask.width; ++x) mask.rowAt(y)[x] = static_cast<uint8_t>(255 - x * 3);
  const int32_t origin[2] = {-2, 3};
  shading->paintRgba(ctm, origin, mask, rgba);
  shading->paintGray(ctm, origin, mask, gray);
  return true;
}

}  // namespace meshcase
}  // namespace vex
