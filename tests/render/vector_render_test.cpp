// Vector pages (cairo: fills, caps, joins, dashes, nested clips, alpha, blend
// modes, groups and soft masks) and image pages rendered by the RGBA and gray
// devices and by pdftoppm and mutool: where the two references agree, ours
// must be within a mean absolute channel difference of 2 with 99.5% of
// pixels within 24.
#include <gtest/gtest.h>

#include "document/services/services.h"
#include "fixture_pages.h"
#include "page_oracle.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

void expectFixtureAgrees(const char* fixture) {
  EngineContext engine;
  installDrawing(&engine);
  expectPagesAgree(fixture, &engine, AgreementBar());
}

TEST(VectorRender, PagesAgreeWithPdftoppmAndMutool) {
  if (!testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracles";
  expectFixtureAgrees("render/vector.pdf");
}

// Two forms drawing each other through their own resources: each form is
// drawn once, as by both references; every level was drawn until the depth
// bound stopped it, since each resource entry makes a new form object.
TEST(VectorRender, FormsDrawingEachOtherStopAtTheRepeat) {
  if (!testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracles";
  expectFixtureAgrees("render/form_cycle.pdf");
}

// Groups that are not isolated, drawn over anti-aliased strokes on a
// transparent page (a Multiply highlight, an opaque bar): the group starts
// from a copy of its backdrop and gives back only what it added, so edges
// outside its paint are not laid over themselves a second time.
TEST(GroupRender, NonIsolatedGroupsAgreeWithPdftoppmAndMutool) {
  if (!testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracles";
  expectFixtureAgrees("render/group_backdrop.pdf");
}

// Blend modes as files expect them (fixture: make_blend_modes.py). Page 1:
// Hue, Saturation, Color and Luminosity whose result leaves the colour range
// are brought back toward its luminosity, not clipped channel by channel
// (orange under Color over gray 0.2 stays orange, over white turns white).
// Pages 2 and 3: a Multiply form painted inside a non-isolated group keeps
// its blend mode when the form is a group itself (the bars under it stay
// black), as it does without a group.
TEST(GroupRender, BlendModesAgreeWithPdftoppmAndMutool) {
  if (!testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracles";
  expectFixtureAgrees("render/blend_modes.pdf");
}

// Images of every depth and colour space, masks, soft masks with and without
// Matte, colour keys, quarter turns, rotations, skews and mirrors.
TEST(ImageRender, PagesAgreeWithPdftoppmAndMutool) {
  if (!testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracles";
  expectFixtureAgrees("render/images.pdf");
}

// Transparency groups whose own paint is translucent, over white: isolated,
// isolated knockout, non-isolated over a backdrop and isolated under a blend
// mode. pdftoppm draws these pages blank, so mutool alone is the reference.
TEST(GroupRender, TranslucentGroupsAgreeWithMutool) {
  if (!testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracle";
  EngineContext engine;
  installDrawing(&engine);
  const std::string pdf = testsupport::fixturePath("render/groups.pdf");
  FixtureFile file;
  ASSERT_EQ(file.open(pdf.c_str(), &engine), OPEN_OK);
  ASSERT_EQ(file.pageCount(), 4);
  for (int32_t i = 0; i < 4; i++) {
    PdfPage* page = file.takePage(i);
    ASSERT_NE(page, nullptr);
    Pixels ours, mu;
    EXPECT_EQ(0, renderOurs(page, 72.0, false, &ours)) << i;
    file.dropPage(page);
    ASSERT_TRUE(renderMutool(pdf, i + 1, 72.0, false, &mu));
    const Agreement g = compare(ours, mu, mu);
    EXPECT_TRUE(g.sizesMatch) << "page " << i + 1;
    EXPECT_LT(g.mean, 1.0) << "page " << i + 1;
    EXPECT_GE(g.within, 0.995) << "page " << i + 1;
  }
}

// One path of 400 rows stroked with a fine round-capped dash pattern: its
// dashed outline runs to over a million nodes at 150 dpi, where the stroke
// used to stop at 2^18 and leave the lower half of the rows undrawn. Every
// band of the page holds as much ink as pdftoppm's (the pattern is too fine
// for a pixel comparison: the references differ by 4.8 on average there).
TEST(VectorRender, DashedStrokesOfManyNodesDrawEveryDash) {
  if (!testsupport::haveTool("pdftoppm")) GTEST_SKIP() << "no oracle";
  EngineContext engine;
  installDrawing(&engine);
  const std::string pdf = testsupport::fixturePath("render/dash_rows.pdf");
  Pixels ref;
  ASSERT_TRUE(renderPdftoppm(pdf, 1, 150.0, true, &ref));
  FixtureFile file;
  ASSERT_EQ(file.open(pdf.c_str(), &engine), OPEN_OK);
  for (bool gray : {false, true}) {
    PdfPage* page = file.takePage(0);
    ASSERT_NE(page, nullptr);
    Pixels ours;
    EXPECT_EQ(0, renderOurs(page, 150.0, gray, &ours));
    file.dropPage(page);
    ASSERT_EQ(ours.width, ref.width);
    ASSERT_EQ(ours.height, ref.height);
    // Share of dark pixels in each of 20 bands of rows.
    auto inkShares = [](const Pixels& p) {
      std::vector<double> share(20, 0.0);
      const int32_t band = (p.height + 19) / 20;
      for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
          const uint8_t* px = &p.data[(static_cast<size_t>(y) * p.width + x) * p.channels];
          if (px[0] < 160) share[y / band] += 1.0 / (static_cast<double>(band) * p.width);
        }
      return share;
    };
    const std::vector<double> want = inkShares(ref), got = inkShares(ours);
    for (size_t b = 0; b < want.size(); ++b)
      EXPECT_NEAR(got[b], want[b], 0.25 * want[b] + 0.01) << (gray ? "gray" : "rgb") << " band " << b;
  }
}

}  // namespace
}  // namespace vex
