// Fonts drawn by a stand-in for their own program, against pdftoppm and
// mutool where the two agree: fonts without a program in the standard font
// of their family and style (narrow families narrowed to their Widths, the
// standard outlines found through Differences), and
// TrueType subsets whose damaged programs the font engine refuses, drawn in
// the serif their name tells rather than in the default sans.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "document/pages/pdf_page.h"
#include "document/services/services.h"
#include "fixture_pages.h"
#include "fonts/font_service_impl.h"
#include "fonts/outline/std_font_files.h"
#include "fonts/registry/global_instance.h"
#include "fonts/registry/global_resources.h"
#include "page_oracle.h"
#include "render/content_interpreter.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

bool haveOracles() { return testsupport::haveTool("pdftoppm") && testsupport::haveTool("mutool"); }

constexpr const char* kUrw = "/usr/share/fonts/opentype/urw-base35/";

// The registry as the command-line tool fills it: these URW files (the
// default face, Nimbus Sans, always among them) and the default face.
bool registerUrwFaces(std::initializer_list<const char*> names = {}) {
  const std::string sans = std::string(kUrw) + "NimbusSans-Regular.otf";
  if (!std::filesystem::exists(sans)) return false;
  GlobalResources& g = globalResources();
  if (g.fontfileListStart() != 0) return false;
  g.fontfileListAdd(sans.c_str());
  for (const char* n : names) g.fontfileListAdd((std::string(kUrw) + n + ".otf").c_str());
  g.fontfileListEnd();
  return g.setDefaultFont(nullptr, "Nimbus Sans", 0) != 0;
}

void textEngine(EngineContext* engine, bool stdOutlines) {
  engine->registry = &globalResources();
  engine->services.install(contentInterpreter());
  engine->services.install(fontServiceImpl());
  if (stdOutlines) loadStdFontOutlineDir(VEX_RESOURCE_DIR "/stdfonts");
}

// Page index (0-based) of a fixture, ours at 72 dpi in gray.
void renderFixturePage(const std::string& pdf, int32_t index, bool stdOutlines, Pixels* out) {
  EngineContext engine;
  textEngine(&engine, stdOutlines);
  FixtureFile file;
  ASSERT_EQ(file.open(pdf.c_str(), &engine), OPEN_OK);
  PdfPage* page = file.takePage(index);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(renderOurs(page, 72, true, out), 0);
  file.dropPage(page);
}

void comparePages(const char* fixture) {
  ASSERT_TRUE(registerUrwFaces()) << "fonts-urw-base35 missing";
  EngineContext engine;
  textEngine(&engine, true);
  // As in text_render_test: the references quantise glyph positions in
  // their caches, so the share within 24 is held at 97.5%.
  AgreementBar bar;
  bar.within = 0.975;
  expectPagesAgree(fixture, &engine, bar);
}

TEST(SubstituteRender, FamilyStyleAndNarrowWidthsAgreeWithPdftoppmAndMutool) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  comparePages("fonts/pdf/substitute_fonts.pdf");
}

// Rows [from, to) of a picture.
Pixels rowsOf(const Pixels& p, int32_t from, int32_t to) {
  Pixels out = p;
  const size_t row = static_cast<size_t>(p.width) * static_cast<size_t>(p.channels);
  out.height = to - from;
  out.data.assign(p.data.begin() + static_cast<std::ptrdiff_t>(row * from), p.data.begin() + static_cast<std::ptrdiff_t>(row * to));
  return out;
}

// A TrueType serif drawn by the standard outlines shows WinAnsi codes above
// 127 by their glyph names (quotes, accents, euro, dash): the band of its
// line alone, where a wrong glyph weighs more than on the whole page.
TEST(SubstituteRender, StandardOutlinesShowWinAnsiCodesByName) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  const std::string pdf = testsupport::fixturePath("fonts/pdf/substitute_fonts.pdf");
  Pixels ours, pp, mu;
  renderFixturePage(pdf, 1, true, &ours);
  ASSERT_TRUE(renderPdftoppm(pdf, 2, 72, true, &pp));
  ASSERT_TRUE(renderMutool(pdf, 2, 72, true, &mu));
  ASSERT_EQ(ours.height, pp.height);
  ASSERT_EQ(ours.height, mu.height);
  // The last line's baseline lies 40 points above the bottom, at 16 points.
  const int32_t top = ours.height - 60, bottom = ours.height - 30;
  const Agreement g = compare(rowsOf(ours, top, bottom), rowsOf(pp, top, bottom), rowsOf(mu, top, bottom));
  printf("last line: consensus %.1f%% mean %.3f within24 %.3f%%\n", g.consensus * 100, g.mean, g.within * 100);
  // One wrong glyph in the line moves the mean past 2; right ones stay near 0.4.
  EXPECT_LT(g.mean, 1.0);
  EXPECT_GE(g.within, 0.99);
}

// A composite font of no program drawn by the default face: glyphs wider
// than W are narrowed to it, as mutool draws them (pdftoppm leaves composite
// fonts as they are, so it is no reference here).
TEST(SubstituteRender, CompositeFontOfNoProgramNarrowedToW) {
  if (!testsupport::haveTool("mutool")) GTEST_SKIP() << "no mutool";
  ASSERT_TRUE(registerUrwFaces()) << "fonts-urw-base35 missing";
  const std::string pdf = testsupport::fixturePath("fonts/pdf/substitute_fonts.pdf");
  Pixels ours, mu;
  renderFixturePage(pdf, 2, false, &ours);
  ASSERT_TRUE(renderMutool(pdf, 3, 72, true, &mu));
  const Agreement g = compare(ours, mu, mu);
  printf("composite page: mean %.3f within24 %.3f%%\n", g.mean, g.within * 100);
  EXPECT_TRUE(g.sizesMatch);
  EXPECT_LT(g.mean, 2.0);
  EXPECT_GE(g.within, 0.975);
}

// Standard fonts whose Differences move names: Times-Roman's code 32 named
// .notdef draws nothing but spaces words, Symbol's names at codes 1-8 draw
// from their places in Symbol's own encoding.
TEST(SubstituteRender, StandardFontDifferencesAgreeWithPdftoppmAndMutool) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  comparePages("fonts/pdf/std_differences.pdf");
}

// TrueType fonts of no program, Encoding or Widths that name standard fonts
// measure their codes by the standard font's own encoding (every advance was
// 0, each line's glyphs drawn on top of each other).
TEST(SubstituteRender, StandardTrueTypeWithoutWidthsAgreesWithPdftoppmAndMutool) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  comparePages("fonts/pdf/std_truetype.pdf");
}

// Composite fonts of no program that name a Latin family and style draw in
// the registered URW face of that family and style ("Arial,Bold" in Nimbus
// Sans Bold, "TimesNewRoman,Italic" in Nimbus Roman Italic), not in the
// default sans.
TEST(SubstituteRender, CompositeFontsTakeTheirFamilysFace) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  ASSERT_TRUE(registerUrwFaces({"NimbusSans-Bold", "NimbusRoman-Italic"})) << "fonts-urw-base35 missing";
  EngineContext engine;
  textEngine(&engine, true);
  AgreementBar bar;
  bar.within = 0.975;
  expectPagesAgree("fonts/pdf/composite_styles.pdf", &engine, bar);
}

// Dark pixels of ours where both references leave the page white.
int32_t inkWhereBothAreWhite(const Pixels& ours, const Pixels& a, const Pixels& b) {
  int32_t n = 0;
  if (ours.data.size() != a.data.size() || ours.data.size() != b.data.size()) return -1;
  for (size_t i = 0; i < ours.data.size(); ++i) {
    if (a.data[i] > 230 && b.data[i] > 230 && ours.data[i] < 128) ++n;
  }
  return n;
}

// Composite fonts of no program drawn by a substitute face reached through
// each glyph's character (cid_substitutes.pdf). Page 1: Identity CIDs that
// number the producer's glyphs, a ToUnicode map naming their characters.
// Page 2: GB1 text whose spaces (CID 7716) the collection gives as U+2002,
// which the Chinese face lacks: they draw its .notdef (nothing), not the
// face's glyph 7716, where pdftoppm draws a box and mutool nothing. Pages 3
// and 4: Japan1 CIDs with a CIDToGIDMap stream made for the producer's
// program, and GBK-EUC-H under an Identity CIDSystemInfo: the references
// draw them differently (or not at all), so ours must draw as much as the
// same text drawn without the stream or with the collection named.
TEST(SubstituteRender, CompositeFontsOfNoProgramDrawByCharacter) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  const std::string wqy = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
  const std::string ipa = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
  if (!std::filesystem::exists(wqy) || !std::filesystem::exists(ipa)) GTEST_SKIP() << "no Chinese or Japanese face";
  GlobalResources& g = globalResources();
  ASSERT_EQ(g.fontfileListStart(), 0);
  g.fontfileListAdd((std::string(kUrw) + "NimbusSans-Regular.otf").c_str());
  g.fontfileListAdd(wqy.c_str());
  g.fontfileListAdd(ipa.c_str());
  g.fontfileListEnd();
  ASSERT_NE(g.setDefaultFont(nullptr, "Nimbus Sans", 0), 0);
  ASSERT_NE(g.setDefaultFont("GB1", "WenQuanYi Zen Hei", 0), 0);
  ASSERT_NE(g.setDefaultFont("Japan1", "IPAGothic", 0), 0);
  g.setCMapsPath(VEX_RESOURCE_DIR "/cmap_resources.bin", VEX_RESOURCE_DIR "/unicode_maps.bin");
  const std::string pdf = testsupport::fixturePath("fonts/pdf/cid_substitutes.pdf");
  Pixels ours[4];
  for (int32_t i = 0; i < 4; ++i) renderFixturePage(pdf, i, false, &ours[i]);
  for (int32_t page = 1; page <= 2; ++page) {
    Pixels pp, mu;
    ASSERT_TRUE(renderPdftoppm(pdf, page, 72, true, &pp));
    ASSERT_TRUE(renderMutool(pdf, page, 72, true, &mu));
    const Agreement a = compare(ours[page - 1], pp, mu);
    const int32_t stray = inkWhereBothAreWhite(ours[page - 1], pp, mu);
    printf("page %d: mean %.3f within24 %.3f%% stray ink %d px\n", page, a.mean, a.within * 100, stray);
    EXPECT_TRUE(a.sizesMatch);
    EXPECT_LT(a.mean, 2.0) << "page " << page;
    EXPECT_GE(a.within, 0.975) << "page " << page;
    EXPECT_LT(stray, 20) << "page " << page;
  }
  // Ink of each page: pages 3 and 4 as much as the text drawn by character
  // (page 2 shows page 4's text).
  auto ink = [](const Pixels& p) {
    int32_t n = 0;
    for (uint8_t v : p.data) n += v < 128;
    return n;
  };
  printf("ink: page 2 %d, page 3 %d, page 4 %d\n", ink(ours[1]), ink(ours[2]), ink(ours[3]));
  EXPECT_GT(ink(ours[2]), 400);
  EXPECT_EQ(ink(ours[3]), ink(ours[1]));
}

// Composite fonts of no program whose ToUnicode maps each code to itself in
// begincidrange blocks (cid_range_tounicode.pdf: one block under Arial,
// then five fonts of four families each with Identity-H's own blocks of a
// hundred ranges): the codes are characters, and the face standing in
// draws the characters the map gives. The blocks went unread, so each code
// picked the face's glyph of that index: "gf››–" for "Hello", "P" for "1",
// "Uq" for "6R", where both references draw the characters.
TEST(SubstituteRender, CidRangeToUnicodeGivesTheCharactersDrawn) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  ASSERT_TRUE(registerUrwFaces({"NimbusSans-Bold", "NimbusRoman-Regular", "NimbusMonoPS-Regular"}))
      << "fonts-urw-base35 missing";
  EngineContext engine;
  textEngine(&engine, true);
  AgreementBar bar;
  bar.within = 0.975;
  expectPagesAgree("fonts/pdf/cid_range_tounicode.pdf", &engine, bar);
}

// ZapfDingbats and Symbol without a program or Widths: every code advances
// by the standard width of the glyph the font's own encoding names there
// (symbol_widths.pdf). ZapfDingbats's codes went by Mac Roman names, which
// its widths lack, so each advanced half an em: (nnnn) at 40 pt drew its
// squares 20 pt apart, overlapping, where both references step 30.44 pt.
TEST(SubstituteRender, DingbatsAndSymbolWithoutWidthsStepByTheirGlyphs) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  comparePages("fonts/pdf/symbol_widths.pdf");
}

TEST(SubstituteRender, DamagedTrueTypeSubsetsAgreeWithPdftoppmAndMutool) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  comparePages("fonts/pdf/damaged_truetype.pdf");
}

}  // namespace
}  // namespace vex
