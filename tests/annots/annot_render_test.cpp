// Annotations drawn after the page content, against pdftoppm and mutool
// where the two agree (appearance streams from pikepdf, AcroForm fields from
// reportlab; fixtures by tests/fixtures/annots/make_annots.py), the
// placement of an appearance's box on its rectangle, the flags that hide,
// the link tint, and hostile appearances that must draw without fault.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "annot_test_engine.h"
#include "annots/pdf_annot.h"
#include "annots/annot_tint.h"
#include "document/pages/pdf_page.h"
#include "fixture_pages.h"
#include "page_oracle.h"
#include "raster/raster32.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;
using annottest::annotEngine;

bool haveOracles() { return testsupport::haveTool("pdftoppm") && testsupport::haveTool("mutool"); }

// The tint of a viewer is off for the comparisons (the references draw none).
class TintOff {
 public:
  TintOff() : saved_(annotTintColor.exchange(0)) {}
  ~TintOff() { annotTintColor.store(saved_); }

 private:
  uint32_t saved_;
};

void expectFixtureAgrees(const char* fixture) {
  TintOff off;
  EngineContext engine;
  annotEngine(&engine);
  expectPagesAgree(fixture, &engine, AgreementBar());
}

TEST(AnnotRender, AppearanceStreamsAgreeWithPdftoppmAndMutool) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  expectFixtureAgrees("annots/appearances.pdf");
}

TEST(AnnotRender, ReportlabFormFieldsAgreeWithPdftoppmAndMutool) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  expectFixtureAgrees("annots/form.pdf");
}

Fixed26 f(double v) { return static_cast<Fixed26>(v * 67108864.0); }

TEST(AnnotPlacement, BoxMapsOntoTheRectangle) {
  const struct {
    const char* what;
    FixedRect box;
    FixedRect target;
    bool placed;
    Matrix m;
  } cases[] = {
      {"scaled 2 x 1", {0, 0, f(20), f(20)}, {f(100), f(100), f(140), f(120)}, true,
       {f(2), 0, 0, f(1), f(100), f(100)}},
      {"reversed x", {0, 0, f(20), f(20)}, {f(140), f(100), f(100), f(120)}, true,
       {f(2), 0, 0, f(1), f(100), f(100)}},
      {"box off the origin", {f(10), f(10), f(30), f(20)}, {0, 0, f(10), f(10)}, true,
       {f(0.5), 0, 0, f(1), f(-5), f(-10)}},
      // A quarter-turned 40 x 10 box is 10 x 40 once through its Matrix.
      {"turned box", {f(-10), 0, 0, f(40)}, {f(250), f(200), f(270), f(280)}, true,
       {f(2), 0, 0, f(2), f(270), f(200)}},
      {"empty box", {0, 0, 0, f(10)}, {0, 0, f(10), f(10)}, false, {}},
      {"inverted box", {f(10), f(10), 0, 0}, {0, 0, f(10), f(10)}, false, {}},
      {"box wider than Fixed26", {FIXED26_MIN, 0, FIXED26_MAX, f(1)}, {0, 0, f(10), f(10)}, false, {}},
      {"target wider than Fixed26", {0, 0, f(1), f(1)}, {FIXED26_MIN, 0, FIXED26_MAX, f(10)}, false, {}},
  };
  for (const auto& c : cases) {
    Matrix m{};
    EXPECT_EQ(appearancePlacement(c.box, c.target, &m), c.placed) << c.what;
    if (!c.placed) continue;
    EXPECT_EQ(m.a, c.m.a) << c.what;
    EXPECT_EQ(m.b, 0) << c.what;
    EXPECT_EQ(m.c, 0) << c.what;
    EXPECT_EQ(m.d, c.m.d) << c.what;
    EXPECT_EQ(m.e, c.m.e) << c.what;
    EXPECT_EQ(m.f, c.m.f) << c.what;
  }
}

struct Rendered {
  Pixels pixels;
  int32_t result = -100;
  const uint8_t* at(int32_t x, int32_t y) const {
    return &pixels.data[(static_cast<size_t>(y) * pixels.width + x) * pixels.channels];
  }
};

Rendered renderFixture(const char* name, int32_t index, double dpi, bool gray = false) {
  EngineContext engine;
  annotEngine(&engine);
  FixtureFile file;
  Rendered out;
  if (file.open(testsupport::fixturePath(name).c_str(), &engine) != 0) return out;
  PdfPage* page = file.takePage(index);
  if (page == nullptr) return out;
  out.result = renderOurs(page, dpi, gray, &out.pixels);
  file.dropPage(page);
  return out;
}

// The pages are 300 x 300: user point (x, y) is pixel (x, 300 - y) at 72 dpi.
TEST(AnnotRender, FlagsThatHideAndTheLinkTint) {
  const uint32_t saved = annotTintColor.load();
  annotTintColor.store(ANNOT_TINT_DEFAULT);
  Rendered tinted = renderFixture("annots/hostile.pdf", 1, 72);
  annotTintColor.store(0);
  Rendered plain = renderFixture("annots/hostile.pdf", 1, 72);
  annotTintColor.store(saved);
  ASSERT_EQ(tinted.result, 0);
  ASSERT_EQ(plain.result, 0);
  // NoView alone still draws (blue box at user (250..280, 90..120)).
  const uint8_t* noView = plain.at(265, 195);
  EXPECT_LT(noView[0], 40);
  EXPECT_GT(noView[2], 200);
  // A Link with a destination is tinted light blue, and not without a tint;
  // the annotation without Rect has covered nothing.
  const uint8_t* link = tinted.at(185, 195);
  EXPECT_LT(link[0], 240);
  EXPECT_GT(link[2], 250);
  const uint8_t* bare = plain.at(185, 195);
  EXPECT_EQ(bare[0], 255);
  EXPECT_EQ(bare[2], 255);
  // BM Multiply: the blue appearance over the red band is black; the band
  // around it stays red.
  const uint8_t* multiplied = plain.at(50, 260);
  EXPECT_LT(multiplied[0] + multiplied[1] + multiplied[2], 30);
  const uint8_t* band = plain.at(25, 260);
  EXPECT_GT(band[0], 240);
  EXPECT_LT(band[2], 20);

  // Hidden (the black box at 100..160, 80..110) and Invisible (170..230)
  // draw nothing.
  TintOff off;
  Rendered page = renderFixture("annots/appearances.pdf", 0, 72);
  ASSERT_EQ(page.result, 0);
  for (int32_t x : {130, 200}) {
    const uint8_t* p = page.at(x, 300 - 95);
    EXPECT_EQ(p[0], 255) << x;
    EXPECT_EQ(p[1], 255) << x;
  }
  // The filled Square is there (red at its centre, 50, 250).
  const uint8_t* red = page.at(50, 50);
  EXPECT_GT(red[0], 240);
  EXPECT_LT(red[1], 20);
}

// On the turned page 3 of hostile.pdf the NoRotate Square (user 100..140 x
// 100..120) stays 40 wide and 20 high with its top-left corner where the
// page puts the Rect's: pixels 120..160 x 100..120 (as pdftoppm draws it),
// not the turned 100..120 x 100..140.
TEST(AnnotRender, NoRotateKeepsSizeAndStaysUpright) {
  TintOff off;
  Rendered r = renderFixture("annots/hostile.pdf", 2, 72);
  ASSERT_EQ(r.result, 0);
  const uint8_t* inside = r.at(150, 110);
  EXPECT_GT(inside[0], 240);
  EXPECT_LT(inside[1], 20);
  const uint8_t* turned = r.at(110, 130);
  EXPECT_EQ(turned[1], 255);
}

// One annotation rendered so that its rectangle fills a bitmap: the filled
// Square of appearances.pdf (a blue frame around red) fills 60 x 40 pixels.
TEST(AnnotRender, OneAnnotationFillsABitmap) {
  EngineContext engine;
  annotEngine(&engine);
  FixtureFile file;
  ASSERT_EQ(file.open(testsupport::fixturePath("annots/appearances.pdf").c_str(), &engine), 0);
  PdfPage* page = file.takePage(0);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->loadContent(nullptr), 1);
  ASSERT_GE(page->annotCount, 1);
  Raster32 target;
  ASSERT_TRUE(target.init(60, 40));
  for (int32_t y = 0; y < 40; ++y) memset(target.rowAt(y), 255, 60 * 4);
  EXPECT_EQ(page->renderAnnotToBmp(page->annots[0], &target, true), 0);
  const uint8_t* centre = target.rowAt(20) + 30 * 4;
  const uint8_t* corner = target.rowAt(1) + 1 * 4;
  page->unloadContent();
  file.dropPage(page);
  // Red inside and blue at the frame, whichever byte order the target has.
  EXPECT_LT(centre[1], 20);
  EXPECT_GT(centre[0] > centre[2] ? centre[0] : centre[2], 240);
  EXPECT_LT(centre[0] < centre[2] ? centre[0] : centre[2], 20);
  EXPECT_LT(corner[1], 20);
  EXPECT_NE(centre[0] > centre[2], corner[0] > corner[2]);
}

// Appearances drawing themselves, broken AP, AS, MK, BS and RD entries,
// huge, inverted, empty and short Rects, singular and huge Matrices: each
// draws or draws nothing, at every size, in bounded time.
TEST(AnnotRender, HostileAppearancesDrawWithoutFault) {
  const auto start = std::chrono::steady_clock::now();
  for (double dpi : {72.0, 300.0})
    for (bool gray : {false, true}) {
      const uint32_t saved = annotTintColor.exchange(ANNOT_TINT_DEFAULT);
      Rendered r = renderFixture("annots/hostile.pdf", 0, dpi, gray);
      annotTintColor.store(saved);
      EXPECT_GE(r.result, 0) << dpi << (gray ? " gray" : "");
      EXPECT_GT(r.pixels.width, 0);
    }
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 60.0);
}

}  // namespace
}  // namespace vex
