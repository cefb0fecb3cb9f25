// The text of glyph names: suffixes, ligature components and the "uni" and
// "u" forms, as the Adobe Glyph List's rules read them; and every name of
// the list itself (texlive-base's copy, where installed) read as it says.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fonts/tables/glyph_names.h"

namespace vex {
namespace {

TEST(GlyphNameText, Forms) {
  const struct {
    const char* name;
    const char16_t* text;
  } cases[] = {
      {"A", u"A"},
      {"T.sc", u"T"},
      {"one.oldstyle", u"1"},
      {"f_f", u"ff"},
      {"f_f_i", u"ffi"},
      {"A_E.alt", u"AE"},
      {"uni0041", u"A"},
      {"uni00660069", u"fi"},
      {"uni0041004200430044", u"ABCD"},
      {"uni00410042004300440045", u"ABCD"},  // at most four units
      {"u1F600", u"\xD83D\xDE00"},
      {"u0041", u"A"},
      {"uniD800", u""},  // a lone surrogate is no letter
      {"uni0041_zzz", u"A"},
      {".notdef", u""},
      {"g123", u""},
      {"", u""},
      {"u1234567", u""},
      {"f__i", u"fi"},
  };
  for (const auto& c : cases) {
    uint16_t out[4] = {1, 1, 1, 1};
    const int32_t n = glyphNameToText(c.name, out);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out), static_cast<size_t>(n)), std::u16string(c.text))
        << c.name;
    if (n < 4) {
      EXPECT_EQ(out[n], 0) << c.name;
    }
  }
  uint16_t out[4] = {1, 1, 1, 1};
  EXPECT_EQ(glyphNameToText(nullptr, out), 0);
  EXPECT_EQ(out[0], 0);
}

// Each name of the Adobe Glyph List gives its value, and its text is the
// whole sequence the list gives (two or three characters for some Hebrew
// and Arabic names). "Idot" was read as no name at all, so its code's own
// Latin-1 letter stood in.
TEST(GlyphNameText, EveryNameOfTheAdobeGlyphList) {
  std::ifstream agl("/usr/share/texlive/texmf-dist/fonts/map/glyphlist/glyphlist.txt");
  if (!agl) GTEST_SKIP() << "texlive-base's glyphlist.txt is not installed";
  int32_t names = 0, sequences = 0;
  std::string line;
  while (std::getline(agl, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t semi = line.find(';');
    ASSERT_NE(semi, std::string::npos) << line;
    const std::string name = line.substr(0, semi);
    std::istringstream values(line.substr(semi + 1));
    std::u16string want;
    std::string hex;
    while (values >> hex) want += static_cast<char16_t>(std::stoul(hex, nullptr, 16));
    ASSERT_FALSE(want.empty()) << line;
    EXPECT_EQ(glyphNameToUnicode(name.c_str()), static_cast<uint32_t>(want[0])) << name;
    uint16_t out[4] = {};
    const int32_t n = glyphNameToText(name.c_str(), out);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out), static_cast<size_t>(n)), want) << name;
    ++names;
    if (want.size() > 1) ++sequences;
  }
  EXPECT_EQ(names, 4281);
  EXPECT_EQ(sequences, 81);
  EXPECT_EQ(glyphNameToUnicode("Idot"), 0x0130u);
}

}  // namespace
}  // namespace vex
