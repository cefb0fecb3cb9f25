// The text of glyph names: suffixes, ligature components and the "uni" and
// "u" forms, as the Adobe Glyph List's rules read them.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vex
