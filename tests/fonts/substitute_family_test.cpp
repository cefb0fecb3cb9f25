// Fonts without a program of their own: the standard font that stands in for
// them by the family and style their name and descriptor tell (serif names
// stay serif, bold and italic stay), and, where the standard-font outline
// files are not loaded (as under the Java application), the registered URW
// face those files are made from.
#include "fonts/pdf/substitute_family.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "font_doc.h"
#include "font_oracle_helpers.h"
#include "fonts/face/font_face.h"
#include "fonts/outline/std_font_files.h"
#include "fonts/pdf/font_descriptor.h"
#include "fonts/registry/global_instance.h"
#include "fonts/registry/global_resources.h"
#include "fonts/tables/std_metrics.h"
#include "test_support.h"

namespace vex {
namespace {

struct FamilyCase {
  const char* name;
  int32_t flags;
  int32_t italicAngle;
  int32_t expect;
};

TEST(SubstituteFamily, NameAndFlagsChooseTheStandardFont) {
  const FamilyCase cases[] = {
      // Names of the standard-font table, also behind a subset prefix.
      {"TimesNewRomanPSMT", 34, 0, kStdTimesRoman},
      {"ABCDEF+TimesNewRoman", 34, 0, kStdTimesRoman},
      {"ABCDEF+Arial-BoldMT", 32, 0, kStdHelveticaBold},
      // Serif families by name, with their style.
      {"Georgia", 32, 0, kStdTimesRoman},
      {"Georgia,Bold", 32, 0, kStdTimesBold},
      {"Cambria-BoldItalic", 32, 0, kStdTimesBoldItalic},
      {"Book Antiqua,Italic", 32, 0, kStdTimesItalic},
      {"Times New Roman Bold", 32, 0, kStdTimesBold},
      // Sans and fixed pitch by name; the name's family wins over the flags.
      {"Verdana", 34, 0, kStdHelvetica},
      {"Verdana-BoldItalic", 32, 0, kStdHelveticaBoldOblique},
      {"Consolas-Bold", 32, 0, kStdCourierBold},
      {"LucidaSansTypewriter", 32, 0, kStdCourier},
      // Only the descriptor: Serif, FixedPitch, Italic, ForceBold, ItalicAngle.
      {"QuillFace", DESC_SERIF | DESC_NONSYMBOLIC, 0, kStdTimesRoman},
      {"QuillFace", DESC_FIXED_PITCH, 0, kStdCourier},
      {"QuillFace", DESC_SERIF | DESC_ITALIC, 0, kStdTimesItalic},
      {"QuillFace", DESC_SERIF | DESC_FORCE_BOLD, 0, kStdTimesBold},
      {"QuillFace", DESC_NONSYMBOLIC, -12, kStdHelveticaOblique},
      {"QuillFace", DESC_NONSYMBOLIC, 0, kStdHelvetica},
      // Nothing known: a symbolic font of an unknown name, symbol fonts.
      {"QuillFace", DESC_SYMBOLIC, 0, -1},
      {"Wingdings-Regular", DESC_SYMBOLIC, 0, -1},
      {"SymbolMT", DESC_SYMBOLIC, 0, -1},
      {"ABCDEF+MathematicalPi-One", DESC_SERIF, 0, -1},
  };
  for (const FamilyCase& c : cases) {
    EXPECT_EQ(substituteStdIndex(c.name, c.flags, fixedFromInt(c.italicAngle)), c.expect)
        << c.name << " flags " << c.flags << " angle " << c.italicAngle;
  }
  EXPECT_EQ(substituteStdIndex(nullptr, DESC_SERIF, 0), -1);
  // A name longer than the working copy is read as far as it goes.
  const std::string longName = std::string(300, 'x') + "Georgia";
  EXPECT_EQ(substituteStdIndex(longName.c_str(), DESC_NONSYMBOLIC, 0), kStdHelvetica);
}

// The simple fonts of the fixture (found by their BaseFont, as the reading
// leaves it) and the standard font each is drawn with when nothing of its
// name is registered.
TEST(SubstituteFamily, FixtureFontsTakeTheirFamilysStandardFont) {
  const std::string path = testsupport::fixturePath("fonts/pdf/substitute_fonts.pdf");
  testfonts::FontDocument file;
  ASSERT_TRUE(file.open(path));
  const std::map<std::string, int32_t> expect = {
      {"TimesNewRoman", kStdTimesRoman},       {"Times New Roman,Bold", kStdTimesBold},
      {"TimesNewRoman-BoldItalic", kStdTimesBoldItalic}, {"Georgia", kStdTimesRoman},
      {"Garamond-Italic", kStdTimesItalic},    {"CourierNew", kStdCourier},
      {"BCDEFG+TimesNewRomanPSMT", kStdTimesRoman}, {"QuillFace-Regular", kStdTimesRoman},
      {"ArialNarrow", kStdHelvetica},          {"ArialNarrow-Bold", kStdHelveticaBold},
      {"Arial-Narrow", kStdHelvetica}};
  int32_t seen = 0;
  for (int32_t n = 1; n < 64; ++n) {
    PdfFont* font = file.fontOf(n);
    if (font == nullptr || font->kind == FONT_KIND_TYPE0 || font->baseFontName() == nullptr) continue;
    const auto it = expect.find(font->baseFontName());
    ASSERT_NE(it, expect.end()) << font->baseFontName();
    EXPECT_EQ(font->stdMetrics, stdFontMetrics(it->second)) << font->baseFontName();
    ++seen;
  }
  // TimesNewRomanPSMT shows on both pages.
  EXPECT_EQ(seen, 12);
}

// Without outline files, a standard font (or a font standing in for one)
// draws in the URW face the files are made from when the host registered
// the URW fonts, instead of the default face.
TEST(SubstituteFamily, WithoutOutlineFilesTheRegisteredUrwFaceDraws) {
  const std::string urw = "/usr/share/fonts/opentype/urw-base35";
  if (!std::filesystem::exists(urw + "/NimbusRoman-Regular.otf")) GTEST_SKIP() << "fonts-urw-base35 missing";
  // This program never loads the outline files, so every slot stays empty.
  GlobalResources& g = globalResources();
  ASSERT_EQ(g.fontfileListStart(), 0);
  for (const char* f : {"NimbusRoman-Regular", "NimbusRoman-BoldItalic", "NimbusSans-Regular", "NimbusSans-Bold",
                        "NimbusMonoPS-Regular"})
    g.fontfileListAdd((urw + "/" + f + ".otf").c_str());
  g.fontfileListEnd();
  g.setDefaultFont(nullptr, "Nimbus Sans", 0);
  FontDoc d({{"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"},
             {"<< /Type /Font /Subtype /TrueType /BaseFont /TimesNewRomanPSMT /FontDescriptor 7 0 R >>"},
             {"<< /Type /Font /Subtype /TrueType /BaseFont /Georgia /FontDescriptor 7 0 R >>"},
             {"<< /Type /Font /Subtype /TrueType /BaseFont /TimesNewRoman-BoldItalic /FontDescriptor 7 0 R >>"},
             {"<< /Type /FontDescriptor /FontName /X /Flags 34 /ItalicAngle 0 /Ascent 891 /Descent -216 >>"},
             {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"},
             {"<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold /FontDescriptor 7 0 R >>"}});
  const struct {
    int32_t object;
    const char* postscriptName;
  } cases[] = {{3, "NimbusRoman-Regular"},   {4, "NimbusRoman-Regular"}, {5, "NimbusRoman-Regular"},
               {6, "NimbusRoman-BoldItalic"}, {8, "NimbusMonoPS-Regular"}, {9, "NimbusSans-Bold"}};
  for (const auto& c : cases) {
    PdfFont* font = d.font(c.object);
    ASSERT_NE(font, nullptr) << c.object;
    ASSERT_NE(font->face, nullptr) << font->baseFontName();
    ASSERT_NE(font->face->ftFace, nullptr) << font->baseFontName();
    const char* ps = FT_Get_Postscript_Name(font->face->ftFace);
    EXPECT_STREQ(ps != nullptr ? ps : "", c.postscriptName) << font->baseFontName();
    // The URW face is styled itself: nothing synthetic on top.
    EXPECT_EQ(font->flags & (FONT_FLAG_BOLD | FONT_FLAG_ITALIC), 0u) << font->baseFontName();
  }
}

}  // namespace
}  // namespace vex
