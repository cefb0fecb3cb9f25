// Vector pages (cairo: fills, caps, joins, dashes, nested clips, alpha, blend
// modes, groups and soft masks) and image pages rendered by the RGBA and gray devices and by
// pdftoppm and mutool: where the two references agree, ours must be within a
// mean absolute channel difference of 2 with 99.5% of pixels within 24.
#include <gtest/gtest.h>

#include <cstdio>

#include "color/color_service_impl.h"
#include "document/pages/pdf_page.h"
#include "document/services/services.h"
#include "fixture_pages.h"
#include "page_oracle.h"
#include "render/content_interpreter.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

// Every page of a fixture at 72 and 150 dpi (and gray at 72 dpi) against both
// references. Gray pages are held to the mean only.
void expectPagesAgree(const char* fixture, int32_t minPages) {
  EngineContext engine;
  engine.services.install(contentInterpreter());
  engine.services.install(colorServiceImpl());
  const std::string pdf = testsupport::fixturePath(fixture);
  FixtureFile file;
  ASSERT_EQ(file.open(pdf.c_str(), &engine), OPEN_OK);
  const int32_t pages = file.pageCount();
  ASSERT_GE(pages, minPages);
  for (double dpi : {72.0, 150.0})
    for (bool gray : {false, true}) {
      if (gray && dpi != 72.0) continue;
      for (int32_t i = 0; i < pages; i++) {
        PdfPage* page = file.takePage(i);
        ASSERT_NE(page, nullptr);
        Pixels ours, pp, mu;
        EXPECT_EQ(0, renderOurs(page, dpi, gray, &ours)) << i;
        file.dropPage(page);
        ASSERT_TRUE(renderPdftoppm(pdf, i + 1, dpi, gray, &pp));
        ASSERT_TRUE(renderMutool(pdf, i + 1, dpi, gray, &mu));
        const Agreement g = compare(ours, pp, mu);
        EXPECT_TRUE(g.sizesMatch) << fixture << " page " << i + 1;
        printf("%s page %d %s %3.0f dpi: consensus %.1f%% mean %.3f within24 %.3f%%\n", fixture, i + 1,
               gray ? "gray" : "rgba", dpi, g.consensus * 100, g.mean, g.within * 100);
        EXPECT_LT(g.mean, 2.0) << fixture << " page " << i + 1 << " at " << dpi << (gray ? " gray" : "");
        if (!gray) {
          EXPECT_GE(g.within, 0.995) << fixture << " page " << i + 1 << " at " << dpi;
        }
      }
    }
}

TEST(VectorRender, PagesAgreeWithPdftoppmAndMutool) {
  if (!testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracles";
  expectPagesAgree("render/vector.pdf", 7);
}

// Images of every depth and colour space, masks, soft masks with and without
// Matte, colour keys, quarter turns, rotations, skews and mirrors.
TEST(ImageRender, PagesAgreeWithPdftoppmAndMutool) {
  if (!testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracles";
  expectPagesAgree("render/images.pdf", 3);
}

}  // namespace
}  // namespace vex
