// Fuzz target over the TrueType subsetter and the subset writers reading
// hostile font bytes. The first byte picks the run: bits 0-1 the face index
// given to loadAny, bit 2 whether the face writer (FreeType outlines of the
// same bytes) runs beside the raw one. The rest is the font file. Every
// query and both writers must stay inside the data whatever it says.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/io_stream.h"
#include "base/mem.h"
#include "fonts/embed/code_range_set.h"
#include "fonts/embed/subset_writer.h"
#include "fonts/embed/truetype_subsetter.h"
#include "fonts/face/font_face.h"

using namespace vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  std::vector<uint8_t> font(data + 1, data + size);
  MemoryStream stream(font.data(), static_cast<int64_t>(font.size()));
  TrueTypeSubsetter sub;
  if (sub.loadAny(&stream, mode & 3) != Status::ok) return 0;

  CodeRangeSet chars;
  const uint32_t codes[] = {0x20, 0x41, 0x61, 0x66, 0x69, 0xC5, 0x5D0, 0x627, 0x644, 0x3001, 0x65E5, 0xFFFF,
                            0x1F600, 0x20000, 0x10FFFF};
  for (uint32_t c : codes) {
    sub.markCharUsed(c);
    (void)chars.add(c);
    (void)sub.advanceWidth(sub.glyphForCodePoint(c), 1);
  }
  for (uint32_t c = 0x21; c < 0x7F; ++c) (void)chars.add(c);
  for (uint32_t g = 0; g < 70; g += 3) {
    sub.markGlyphUsed(static_cast<uint16_t>(g));
    (void)sub.verticalAdvance(static_cast<uint16_t>(g), 1);
  }
  if (uint8_t* bits = sub.usedGlyphBits()) memFree(bits);

  GrowableMemoryStream raw;
  (void)writeSubsetFontRaw(&sub, &raw, &chars);
  if (mode & 4) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) {
      {
        FontFace face;
        openFaceFromMemory(&face, font.data(), static_cast<int32_t>(font.size()), lib);
        if (face.ftFace != nullptr) {
          GrowableMemoryStream styled;
          (void)writeSubsetFont(&sub, &styled, &face, &chars);
        }
      }
      FT_Done_FreeType(lib);
    }
  }
  return 0;
}
