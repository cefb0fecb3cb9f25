// The text rules of FreeText annotations, case by case: the "color:" value
// read from rich text and default style, its rewrite, and the two rewrites
// of the default appearance (font selection, fill colour).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "annots/annot_freetext_css.h"

namespace vex {
namespace {

struct ParseCase {
  const char* text;  // null: no text
  uint32_t before;
  uint32_t after;
};

TEST(FreeTextCss, ParseColor) {
  const ParseCase cases[] = {
      {nullptr, 0x12345678u, 0xFF000000u},
      {"color:#FF0000", 0xFF000000u, 0x00FF0000u},
      {"<p style=\"color:#00ff80\">x</p>", 0u, 0x0000FF80u},
      // Three digits stand for six.
      {"color:#F80", 0u, 0x00FF8800u},
      {"color:#123;", 0u, 0x00112233u},
      // rgb() keeps the alpha; numbers above 255 are clamped.
      {"color:rgb(0,128,255)", 0x80000000u, 0x800080FFu},
      {"color:rgb(300, 0, 99999999999)", 0xFF000000u, 0xFFFF00FFu},
      {"color:rgb(1,2)", 0u, 0x00010200u},
      // No "color:", or a name: unchanged.
      {"font-size:10pt", 0xAB123456u, 0xAB123456u},
      {"color:red;background:#00ff00", 0x11111111u, 0x11111111u},
      {"color:", 0x22222222u, 0x22222222u},
  };
  for (const ParseCase& c : cases) {
    uint32_t color = c.before;
    parseCssColor(c.text, c.text != nullptr ? static_cast<int64_t>(std::strlen(c.text)) : 0, &color);
    EXPECT_EQ(color, c.after) << (c.text != nullptr ? c.text : "(null)");
  }
}

struct RewriteCase {
  const char* text;
  const char* want;  // null: nothing to rewrite
};

TEST(FreeTextCss, RewriteColorReplacesTheWholeValue) {
  const RewriteCase cases[] = {
      {"<span style=\"color:#000000\">x</span>", "<span style=\"color:#336699\">x</span>"},
      {"color:rgb(255,255,255)", "color:#336699"},
      {"a;color: rgb(1, 2, 3) ;b", "a;color: #336699 ;b"},
      // Fewer than six digits after '#', and a value at the text's end.
      {"color:#12", "color:#336699"},
      {"color:#123\"", "color:#336699\""},
      {"color:red; font-size:9pt", "color:#336699; font-size:9pt"},
      {"no colour here", nullptr},
  };
  for (const RewriteCase& c : cases) {
    ContentText out;
    const bool done = rewriteCssColor(c.text, static_cast<int64_t>(std::strlen(c.text)), 0xFF336699u, &out);
    EXPECT_EQ(done, c.want != nullptr) << c.text;
    if (c.want != nullptr) {
      EXPECT_EQ(std::string(out.text(), out.length()), c.want) << c.text;
    }
  }
}

TEST(FreeTextCss, RewriteColorKeepsLargeTextWhole) {
  // Far past the 8 MiB a fixed buffer would hold: the text comes back whole.
  std::string text(9u << 20, 'x');
  text += "color:#000000;";
  text += std::string(1000, 'y');
  ContentText out;
  ASSERT_TRUE(rewriteCssColor(text.data(), static_cast<int64_t>(text.size()), 0xFF010203u, &out));
  ASSERT_EQ(out.length(), static_cast<int32_t>(text.size()));
  EXPECT_EQ(std::string(out.text() + (9u << 20), 14), "color:#010203;");
  EXPECT_EQ(out.text()[out.length() - 1], 'y');
}

struct DaCase {
  const char* da;
  float size;
  const char* want;
};

TEST(FreeTextCss, FontSelectionsBecomeTheAppearanceFont) {
  const DaCase cases[] = {
      {"0 0 1 rg /Helv 9 Tf", 12.0f, "0 0 1 rg /VXF001 12.000000 Tf"},
      {"/Helv 0 Tf 1 0 0 rg", 12.0f, "/VXF001 12.000000 Tf 1 0 0 rg"},
      // Longer than its source.
      {"/F 9 Tf", 100.5f, "/VXF001 100.500000 Tf"},
      {"/A 1 Tf /B 2 Tf 0 g", 8.0f, "/VXF001 8.000000 Tf /VXF001 8.000000 Tf 0 g"},
      // No Tf, or no name before it: copied as it stands.
      {"1 0 0 rg", 12.0f, "1 0 0 rg"},
      {"12 Tf 0 g", 12.0f, "12 Tf 0 g"},
      {"", 12.0f, ""},
  };
  for (const DaCase& c : cases) {
    ContentText out;
    rewriteDaFont(c.da, static_cast<int64_t>(std::strlen(c.da)), c.size, &out);
    EXPECT_EQ(std::string(out.text(), out.length()), c.want) << c.da;
  }
}

TEST(FreeTextCss, FillColourIsReplacedNotAdded) {
  const struct {
    const char* da;
    const char* want;
  } cases[] = {
      {"0 0 1 rg /Helv 9 Tf", "1.000000 0.000000 0.200000 rg /Helv 9 Tf"},
      {"/Helv 9 Tf", "/Helv 9 Tf 1.000000 0.000000 0.200000 rg"},
      {"0 g /Helv 9 Tf 1 0 0 rg 0 0 0 1 k", "1.000000 0.000000 0.200000 rg /Helv 9 Tf"},
      {"/Helv 9 Tf 0.5 G", "/Helv 9 Tf 0.5 G 1.000000 0.000000 0.200000 rg"},
      {"", "1.000000 0.000000 0.200000 rg"},
  };
  for (const auto& c : cases) {
    ContentText out;
    replaceDaFillColor(c.da, static_cast<int64_t>(std::strlen(c.da)), 0xFFFF0033u, &out);
    EXPECT_EQ(std::string(out.text(), out.length()), c.want) << c.da;
  }
  // Changed a hundred times, DA still holds one colour operator.
  std::string da = "0 g /Helv 10 Tf";
  for (uint32_t i = 0; i < 100; ++i) {
    ContentText out;
    replaceDaFillColor(da.data(), static_cast<int64_t>(da.size()), 0xFF000000u | (i * 0x020301u), &out);
    da.assign(out.text(), out.length());
  }
  size_t count = 0;
  for (size_t at = da.find(" rg"); at != std::string::npos; at = da.find(" rg", at + 1)) ++count;
  EXPECT_EQ(count, 1u) << da;
  EXPECT_NE(da.find("/Helv 10 Tf"), std::string::npos) << da;
}

}  // namespace
}  // namespace vex
