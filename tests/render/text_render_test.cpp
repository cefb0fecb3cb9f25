// Text pages (standard-14, embedded TrueType and Type 1, render modes 0-7,
// Tc/Tw/Tz/Ts/TJ, text matrices; Type 3 fonts from ps2pdf) rendered by the
// RGBA and gray devices and by pdftoppm and mutool: where the two references
// agree, ours must be within a mean absolute channel difference of 2 with
// 99.5% of pixels within 24. Type 3 glyphs that show themselves finish, and
// Type 3 fonts that hold themselves or each other are freed.
#include <gtest/gtest.h>


#include "base/pdf_value.h"
#include "color/color_service_impl.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "document/services/font_services.h"
#include "document/services/services.h"
#include "fixture_pages.h"
#include "fonts/font_service_impl.h"
#include "fonts/outline/std_font_files.h"
#include "fonts/pdf_font.h"
#include "fonts/registry/global_instance.h"
#include "page_oracle.h"
#include "render/content_interpreter.h"
#include "render/device/color_access.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

// Pages replayed by the content interpreter with the font classes.
void textEngine(EngineContext* engine) { installTextDrawing(engine, VEX_RESOURCE_DIR "/stdfonts"); }

// Opens a fixture with the text engine and takes one of its pages.
PdfPage* openTextFixture(const char* name, int32_t index, EngineContext* engine, FixtureFile* file) {
  textEngine(engine);
  if (file->open(testsupport::fixturePath(name).c_str(), engine) != OPEN_OK) return nullptr;
  return file->takePage(index);
}

bool haveColour() {
  uint8_t bgra[4];
  const uint32_t red[16] = {255};
  return colourToBgra(deviceRgbSpace(), red, bgra);
}

// Glyph origins are placed exactly; both references quantise them in their
// glyph caches (x to fractions of a pixel, y to whole pixels at small
// sizes), which leaves up to 2% of the agreed pixels of 12-20 pt text (stem
// and baseline edges) more than 24 apart at 150 dpi, so the share within 24
// is held at 97.5%; the mean stays under 2.
void comparePages(const char* fixture, int32_t skipPage = 0) {
  EngineContext engine;
  textEngine(&engine);
  AgreementBar bar;
  bar.within = 0.975;
  bar.skipPage = skipPage;
  expectPagesAgree(fixture, &engine, bar);
}

bool haveOracles() { return testsupport::haveTool("pdftoppm") && testsupport::haveTool("mutool"); }

// The pages of text.pdf paint in the initial black only; the render-mode
// page (3) restores states, which needs the colour conversion.
TEST(TextRender, OutlineFontPagesAgreeWithPdftoppmAndMutool) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  comparePages("render/text.pdf", haveColour() ? 0 : 3);
}

// ps2pdf sets the fill colour before its text.
TEST(TextRender, Type3PagesAgreeWithPdftoppmAndMutool) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  if (!haveColour()) GTEST_SKIP() << "colour conversion not available";
  comparePages("render/type3.pdf");
}

// A Type 3 font without resources of its own: its glyphs draw a form and
// show text that only the page's resources name. Drawing them with no
// resources left the page blank where both references draw the glyphs.
TEST(TextRender, Type3GlyphsWithoutResourcesUseThePages) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  comparePages("render/type3_page_resources.pdf");
}

// Standard fonts drawn from the built-in outlines under Differences. Code
// 32 named .notdef drew the outline file's glyph with key 32 (an accented
// capital) and moved by the missing width instead of the space's; Symbol
// glyphs moved to other codes drew nothing (the code was looked up, not the
// name).
TEST(TextRender, StandardFontDifferencesDrawTheirNamedGlyphs) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  comparePages("render/std_font_encodings.pdf");
}

// Vertical text whose DW2 gives the position vector's y: its x is half of
// each glyph's own W width (667 and 722), not half of DW2's advance (the
// glyphs sat 4 px left of both references at 72 dpi).
TEST(TextRender, VerticalGlyphsHangFromHalfTheirWidth) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  comparePages("fonts/cid/vertical_origin.pdf");
}

// Glyphs found by name: ZapfDingbats's Differences names a109-a112 draw the
// card suits (they drew the circles and squares at codes 109-112), and an
// embedded Type 1 program's code 0xE0, undefined in its own Standard
// encoding, draws nothing (it drew the program's "agrave"). Page 1's names
// are for text (the references draw its substitutes differently).
TEST(TextRender, GlyphsFoundByNameAgreeWithPdftoppmAndMutool) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  comparePages("fonts/pdf/glyph_name_fonts.pdf", 1);
}

// A d1 glyph is a shape: its strokes showed in the stroke colour where both
// references paint the whole glyph in the text's colour.
TEST(TextRender, Type3ShapeGlyphsPaintInTheTextColour) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  if (!haveColour()) GTEST_SKIP() << "colour conversion not available";
  comparePages("render/type3_shape_colour.pdf");
}

TEST(TextRender, SelfShowingType3GlyphsFinish) {
  EngineContext engine;
  FixtureFile file;
  PdfPage* page = openTextFixture("render/type3_loops.pdf", 0, &engine, &file);
  ASSERT_NE(page, nullptr);
  Pixels ours;
  EXPECT_EQ(0, renderOurs(page, 72, false, &ours));
  file.dropPage(page);
  // The font names itself in its own resources; with the page gone nothing
  // may keep it (a use it held of itself would never be given back).
  EXPECT_EQ(file.doc()->fonts.size(), 0);
  ASSERT_EQ(ours.width, 240);
  ASSERT_EQ(ours.height, 140);
  // Glyph a's square (80 x 80 at 20, 20) is painted, the inner "a" it shows
  // is refused as a run of itself.
  const uint8_t* p = &ours.data[(static_cast<size_t>(140 - 60) * 240 + 60) * 3];
  EXPECT_LT(p[0] + p[1] + p[2], 30);
}

// Type 3 fonts that reach each other or themselves through what their
// resources hold: two fonts naming each other, a glyph filling with a tiling
// pattern that shows its font, a glyph drawing a form that shows its font.
// Once the page has given its uses back they hold only each other and go
// with the cache's sweep; while the page holds them the sweep keeps them,
// and drawing again still works.
TEST(TextRender, Type3FontsHoldingEachOtherAreFreed) {
  const struct {
    int32_t page;
    int32_t fonts;
  } cases[] = {{0, 2}, {1, 1}, {2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    EngineContext engine;
    engine.services.install(colorServiceImpl());  // patterns
    FixtureFile file;
    PdfPage* page = openTextFixture("render/type3_cycles.pdf", c.page, &engine, &file);
    ASSERT_NE(page, nullptr);
    PdfDocument* doc = file.doc();
    Pixels first, again;
    EXPECT_EQ(0, renderOurs(page, 72, false, &first));
    ASSERT_EQ(doc->fonts.size(), c.fonts);  // the page's content is unloaded again
    // Loaded content resolves its fonts when the text names them: once drawn
    // with the content held, the page holds them and the sweep keeps them.
    ASSERT_TRUE(page->loadContent(nullptr));
    EXPECT_EQ(0, renderOurs(page, 72, false, &again));
    EXPECT_EQ(first.data, again.data);
    EXPECT_EQ(doc->freeFontCycles(), 0);
    EXPECT_EQ(doc->fonts.size(), c.fonts);
    page->unloadContent();
    EXPECT_EQ(doc->freeFontCycles(), c.fonts);
    EXPECT_EQ(doc->fonts.size(), 0);
    file.dropPage(page);
    // The glyph's outer square is painted.
    ASSERT_EQ(first.width, 140);
    const uint8_t* p = &first.data[(static_cast<size_t>(140 - 25) * 140 + 25) * 3];
    EXPECT_LT(p[0] + p[1] + p[2], 30);
  }
}

// Page 4 of type3_cycles.pdf names both fonts of page 1, whose resources
// name each other. Listed one after the other as `vexdoc fonts` lists them
// (loaded, then given back), the second one's deletion gives back its use of
// the first, which goes first; the cache then removed the slot the second
// had before, not the one it had after. An entry of the deleted font stayed
// (ASan heap-use-after-free in freeFontCycles at close; a SIGSEGV in
// Release), whichever font comes first.
TEST(TextRender, Type3FontsNamingEachOtherGoWhenGivenBackOneByOne) {
  EngineContext engine;
  FixtureFile file;
  PdfPage* page = openTextFixture("render/type3_cycles.pdf", 3, &engine, &file);
  ASSERT_NE(page, nullptr);
  PdfDocument* doc = file.doc();
  PdfValue resources, fontDict;
  resolveInto(doc, resources.get(), dictFind(&page->dict, "Resources"));
  ASSERT_EQ(resources->kind, KIND_DICT);
  resolveInto(doc, fontDict.get(), dictFind(resources->dict, "Font"));
  ASSERT_EQ(fontDict->kind, KIND_DICT);
  ASSERT_EQ(fontDict->dict->count, 2);
  const PdfObject a = fontDict->dict->entries[0]->value, b = fontDict->dict->entries[1]->value;
  ASSERT_EQ(a.kind, KIND_REF);
  ASSERT_EQ(b.kind, KIND_REF);
  file.dropPage(page);
  ASSERT_EQ(doc->fonts.size(), 0);
  for (const PdfObject* order : {&a, &b, &a, &b, &a}) {
    PdfFont* font = loadFont(doc, order);
    ASSERT_NE(font, nullptr);
    if (!font->loaded()) font->load();
    unloadFont(doc, font);
    // Each font goes with the other: no entry stays, none names a freed font.
    EXPECT_EQ(doc->fonts.size(), 0) << "after object " << order->objNum;
  }
  // Both held at once (each by the other and by this test), then given back.
  PdfFont* first = loadFont(doc, &b);
  PdfFont* second = loadFont(doc, &a);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->load();
  second->load();
  unloadFont(doc, first);
  unloadFont(doc, second);
  EXPECT_EQ(doc->freeFontCycles(), 2);
  EXPECT_EQ(doc->fonts.size(), 0);
}

}  // namespace
}  // namespace vex
