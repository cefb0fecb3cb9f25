// Simple fonts without a Widths array and without standard metrics measure
// their codes by the face their glyphs come from: DejaVu Sans registered as
// an application would, named by fonts that carry no widths of their own.
// The oracle is fontTools' reading of the face's advances.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "font_doc.h"
#include "fonts/registry/global_instance.h"
#include "fonts/simple/simple_font.h"
#include "test_support.h"

namespace vex {
namespace {

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The face's advance of one character in thousandths of an em, through
// fontTools; -1 when it cannot be read.
int fontToolsAdvance(char c) {
  const std::string cmd = std::string("/usr/bin/python3 -c \"from fontTools.ttLib import TTFont; f = TTFont('") + kSans +
                          "'); g = f.getBestCmap()[" + std::to_string(static_cast<int>(c)) +
                          "]; print(f['hmtx'][g][0] * 1000 // f['head'].unitsPerEm)\" 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  int v = -1;
  if (p == nullptr || fscanf(p.get(), "%d", &v) != 1) return -1;
  return v;
}

TEST(FaceWidths, FontsWithoutWidthsTakeTheFacesAdvances) {
  if (!std::filesystem::exists(kSans)) GTEST_SKIP() << "no DejaVu Sans";
  if (fontToolsAdvance('m') < 0) GTEST_SKIP() << "no fontTools";
  GlobalResources& registry = globalResources();
  ASSERT_EQ(registry.fontfileListStart(), 0);
  registry.fontfileListAdd(kSans);
  registry.fontfileListEnd();
  FontDoc d({
      {"<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding >>"},
      {"<< /Type /Font /Subtype /Type1 /BaseFont /DejaVuSans >>"},
  });
  for (int32_t n : {3, 4}) {
    PdfFont* font = d.font(n);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->face, nullptr) << "object " << n << " found no face";
    for (char c : {'i', 'm', 'W', ' '}) {
      CharMetrics m;
      font->getCharMetrics(static_cast<uint8_t>(c), &m);
      // Widths hold thousandths as Fixed26 fractions of an em; compare
      // in whole thousandths.
      const int64_t thousandthsOfEm = (m.advance * 1000 + (int64_t{1} << 25)) >> 26;
      EXPECT_NEAR(thousandthsOfEm, fontToolsAdvance(c), 1) << "object " << n << " '" << c << "'";
    }
  }
  ASSERT_EQ(registry.fontfileListStart(), 0);
  registry.fontfileListEnd();
}

}  // namespace
}  // namespace vex
