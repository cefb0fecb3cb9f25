// Makes the standard-font outline files from the URW fonts of
// fonts-urw-base35 through FreeType: for each of the 14 standard fonts, one
// little-endian file of character entries (Unicode value, or the code of the
// Symbol font's own encoding), glyph entries and glyph outlines in 26.6 units
// at 256 pixels per em, unhinted.
//
//   make_std_outlines URW_DIR OUT_DIR
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "fonts/outline/std_font_files.h"
#include "fonts/tables/encodings.h"
#include "fonts/tables/glyph_names.h"

namespace {

struct Glyph {
  uint32_t character;
  uint16_t key;
  std::vector<uint8_t> data;  // nContours, nPoints, contour ends, tags, points
};

void put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>* out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

uint32_t characterOf(const char* name, bool symbol) {
  if (!symbol) return vex::glyphNameToUnicode(name);
  for (uint32_t code = 0; code < 256; ++code) {
    if (vex::symbolEncodingTable[code] != nullptr && std::strcmp(vex::symbolEncodingTable[code], name) == 0) return code;
  }
  return 0;
}

enum class Keying { unicode, symbolCode, dingbats };

// The character of each glyph: its Unicode value; for Symbol the code of the
// Symbol encoding; for ZapfDingbats, whose metrics name codes by Mac Roman,
// the Unicode value of the Mac Roman character at the glyph's code in the
// font's own encoding, so that a code finds the glyph the font places there.
std::vector<uint32_t> dingbatsCharacters(FT_Face face) {
  std::vector<uint32_t> byGlyph(static_cast<size_t>(face->num_glyphs), 0);
  if (FT_Select_Charmap(face, FT_ENCODING_ADOBE_CUSTOM) != 0) return byGlyph;
  // Mac Roman names two codes "space" (32 and 0xCA): the character goes to
  // the first code, so that a space finds the font's space, not the
  // circled digit at 0xCA.
  std::vector<uint32_t> taken;
  for (uint32_t code = 0; code < 256; ++code) {
    const FT_UInt g = FT_Get_Char_Index(face, code);
    if (g == 0 || g >= byGlyph.size() || byGlyph[g] != 0) continue;
    const uint32_t c = vex::glyphNameToUnicode(vex::macRomanEncodingTable[code]);
    if (c == 0 || std::find(taken.begin(), taken.end(), c) != taken.end()) continue;
    taken.push_back(c);
    byGlyph[g] = c;
  }
  return byGlyph;
}

bool makeFile(const std::string& in, const std::string& out, Keying keying) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return false;
  if (FT_New_Face(lib, in.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "make_std_outlines: cannot open %s\n", in.c_str());
    FT_Done_FreeType(lib);
    return false;
  }
  FT_Set_Pixel_Sizes(face, 256, 256);
  const std::vector<uint32_t> dingbats = keying == Keying::dingbats ? dingbatsCharacters(face) : std::vector<uint32_t>();
  std::vector<Glyph> glyphs;
  std::vector<uint32_t> seen;
  for (FT_UInt g = 1; g < face->num_glyphs && g < 0x10000; ++g) {
    char name[128] = {};
    if (FT_Get_Glyph_Name(face, g, name, sizeof name) != 0 || name[0] == 0) continue;
    const uint32_t c = keying == Keying::dingbats ? dingbats[g] : characterOf(name, keying == Keying::symbolCode);
    if (c == 0 || std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
    if (FT_Load_Glyph(face, g, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) continue;
    const FT_Outline& o = face->glyph->outline;
    Glyph out{c, static_cast<uint16_t>(g), {}};
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && o.n_contours > 0 && o.n_points > 0) {
      put16(&out.data, static_cast<uint16_t>(o.n_contours));
      put16(&out.data, static_cast<uint16_t>(o.n_points));
      for (int i = 0; i < o.n_contours; ++i) put16(&out.data, static_cast<uint16_t>(o.contours[i]));
      for (int i = 0; i < o.n_points; ++i) out.data.push_back(static_cast<uint8_t>(o.tags[i] & 3));
      for (int i = 0; i < o.n_points; ++i) {
        put32(&out.data, static_cast<uint32_t>(o.points[i].x));
        put32(&out.data, static_cast<uint32_t>(o.points[i].y));
      }
    }
    seen.push_back(c);
    glyphs.push_back(std::move(out));
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  std::vector<uint8_t> file;
  std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.character < b.character; });
  put16(&file, static_cast<uint32_t>(glyphs.size()));
  for (const Glyph& g : glyphs) {
    put32(&file, g.character);
    put16(&file, g.key);
    put16(&file, 0);
  }
  std::vector<const Glyph*> byKey;
  for (const Glyph& g : glyphs) byKey.push_back(&g);
  std::sort(byKey.begin(), byKey.end(), [](const Glyph* a, const Glyph* b) { return a->key < b->key; });
  put16(&file, static_cast<uint32_t>(byKey.size()));
  uint32_t offset = static_cast<uint32_t>(file.size() + 8 * byKey.size());
  for (const Glyph* g : byKey) {
    put16(&file, g->key);
    put16(&file, 0);
    put32(&file, g->data.empty() ? 0 : offset);
    offset += static_cast<uint32_t>(g->data.size());
  }
  for (const Glyph* g : byKey) file.insert(file.end(), g->data.begin(), g->data.end());
  FILE* f = std::fopen(out.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_std_outlines URW_DIR OUT_DIR\n");
    return 2;
  }
  for (int32_t i = 0; i < vex::kStdFontFileCount; ++i) {
    const vex::StdFontFile& s = vex::stdFontFiles()[i];
    const std::string in = std::string(argv[1]) + "/" + s.urwName + ".t1";
    const std::string out = std::string(argv[2]) + "/" + s.fileName;
    const Keying keying = i == 8 ? Keying::symbolCode : i == 13 ? Keying::dingbats : Keying::unicode;
    if (!makeFile(in, out, keying)) return 1;
  }
  return 0;
}
