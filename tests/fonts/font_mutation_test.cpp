// 2,000 bit-flipped or truncated copies of real font files through every
// reader of embedded fonts: the sfnt directory and names, the GSUB reader and
// its queries, and a memory face with its styles, GSUB and outlines. Under
// AddressSanitizer and UBSan any read past a table or the file fails the
// test. VEX_FONT_MUTATIONS sets another count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/io_stream.h"
#include "font_files.h"
#include "fonts/face/font_face.h"
#include "fonts/gsub/gsub_table.h"
#include "fonts/sfnt/sfnt_file.h"
#include "test_support.h"

namespace vex {
namespace {

// Runs every reader over one (possibly damaged) font file image.
void exercise(const std::vector<uint8_t>& bytes, FT_Library lib) {
  MemoryStream ms(const_cast<uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
  SfntFile sfnt;
  initSfntFile(&sfnt);
  (void)openSfntFile(&sfnt, &ms);
  const int32_t faces = sfntFaceCount(&sfnt);
  for (int32_t f = 0; f < faces && f < 4; ++f) {
    NameTable names;
    if (readNameTable(&sfnt, f, &names) == Status::ok) {
      for (int32_t k = 0; k < names.count; ++k) {
        char text[512];
        int32_t listed = 0;
        (void)readNameString(&sfnt, k, text, 511, f, &names, &listed);
      }
    }
    GsubTable gsub;
    if (loadGsubTable(&sfnt, f, &gsub)) {
      for (uint32_t tag : {sfntTag("vert"), sfntTag("init"), sfntTag("liga"), sfntTag("ccmp"), sfntTag("calt")}) {
        for (uint16_t g = 1; g < 60; ++g) (void)gsubSingleSubst(g, &gsub, tag);
        uint16_t run[] = {3, 4, 5, 6, 7, 8, 0};
        uint16_t count = 0;
        for (int i = 0; i < 6; ++i) {
          (void)gsubLigature(run + i, &gsub, tag, &count);
          (void)gsubChainContext(run + i, static_cast<uint16_t>(i), static_cast<uint16_t>(5 - i), &gsub, tag);
        }
      }
      freeGsubTable(&gsub);
    }
  }
  clearSfntFile(&sfnt);

  FontFace face;
  openFaceFromMemory(&face, bytes.data(), static_cast<int32_t>(bytes.size()), lib);
  if (face.ftFace == nullptr) return;
  const uint32_t glyphs = static_cast<uint32_t>(face.ftFace->num_glyphs);
  for (int style = 0; style < 3; ++style) {
    setFaceStyle(&face, style == 1, style >= 1, style == 2);
    for (uint32_t g = 0; g < 12 && g < glyphs; ++g) {
      (void)getFaceGlyphOutline(&face, g);
      (void)getFaceGlyphOutlineUnscaled(&face, g);
    }
  }
  int32_t bearings[2];
  (void)loadFaceGlyph(&face, glyphs > 1 ? 1 : 0, bearings);
}

// Small fonts with GSUB tables, so that each copy is cheap to read.
std::vector<std::vector<uint8_t>> baseFonts() {
  std::vector<std::string> files = testfonts::systemFontFiles(false);
  std::vector<std::pair<uintmax_t, std::string>> sized;
  for (const std::string& f : files) {
    std::error_code ec;
    const uintmax_t n = std::filesystem::file_size(f, ec);
    if (!ec && n < 400000) sized.push_back({n, f});
  }
  std::sort(sized.begin(), sized.end());
  std::vector<std::vector<uint8_t>> fonts;
  for (const auto& [n, f] : sized) {
    std::vector<uint8_t> bytes;
    if (!testsupport::readFile(f, bytes)) continue;
    MemoryStream ms(bytes.data(), static_cast<int64_t>(bytes.size()));
    SfntFile sfnt;
    initSfntFile(&sfnt);
    (void)openSfntFile(&sfnt, &ms);
    const bool gsub = sfntTable(&sfnt, 0, kSfntGsub) != nullptr;
    clearSfntFile(&sfnt);
    if (gsub && n > 20000) fonts.push_back(std::move(bytes));
    if (fonts.size() == 6) break;
  }
  return fonts;
}

TEST(FontMutation, DamagedFontFilesRunClean) {
  const std::vector<std::vector<uint8_t>> fonts = baseFonts();
  if (fonts.empty()) GTEST_SKIP() << "no font packages installed";
  const char* env = std::getenv("VEX_FONT_MUTATIONS");
  const int total = env ? std::atoi(env) : 2000;
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  std::mt19937 rng(2026);
  for (int i = 0; i < total; ++i) {
    std::vector<uint8_t> bytes = fonts[static_cast<size_t>(i) % fonts.size()];
    if (i % 4 == 3) {
      bytes.resize(rng() % bytes.size());  // truncated
    } else {
      // Bit flips, most of them in the directory and table headers at the
      // front, the rest anywhere; every eighth copy also has its directory
      // offsets pointed at random places.
      const int flips = 1 + static_cast<int>(rng() % 24);
      for (int k = 0; k < flips; ++k) {
        const size_t span = rng() % 3 == 0 ? bytes.size() : std::min<size_t>(bytes.size(), 4096);
        bytes[rng() % span] ^= static_cast<uint8_t>(1u << (rng() % 8));
      }
      if (i % 8 == 0 && bytes.size() > 28) {
        const size_t at = 12 + 16 * (rng() % 8) + 8;
        if (at + 4 <= bytes.size()) {
          const uint32_t v = rng();
          for (int b = 0; b < 4; ++b) bytes[at + b] = static_cast<uint8_t>(v >> (8 * b));
        }
      }
    }
    exercise(bytes, lib);
  }
  FT_Done_FreeType(lib);
}

}  // namespace
}  // namespace vex
