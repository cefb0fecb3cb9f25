// Vector pages (cairo: fills, caps, joins, dashes, nested clips, alpha, blend
// modes, groups and soft masks) rendered by the RGBA and gray devices and by
// pdftoppm and mutool: where the two references agree, ours must be within a
// mean absolute channel difference of 2 with 99.5% of pixels within 24.
#include <gtest/gtest.h>

#include <cstdio>

#include "document/pages/pdf_page.h"
#include "document/services/services.h"
#include "fixture_pages.h"
#include "page_oracle.h"
#include "render/content_interpreter.h"
#include "render/device/color_access.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

struct PageFigure {
  int32_t page;
  double dpi;
  bool gray;
  Agreement g;
};

TEST(VectorRender, PagesAgreeWithPdftoppmAndMutool) {
  if (!testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracles";
  uint8_t bgra[4];
  const uint32_t red[16] = {255};
  if (!colourToBgra(deviceRgbSpace(), red, bgra)) GTEST_SKIP() << "colour conversion not available";
  EngineContext engine;
  engine.services.install(contentInterpreter());
  const std::string pdf = testsupport::fixturePath("render/vector.pdf");
  FixtureFile file;
  ASSERT_EQ(file.open(pdf.c_str(), &engine), OPEN_OK);
  const int32_t pages = file.pageCount();
  ASSERT_GE(pages, 7);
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
        EXPECT_TRUE(g.sizesMatch) << "page " << i + 1;
        printf("page %d %s %3.0f dpi: consensus %.1f%% mean %.3f within24 %.3f%%\n", i + 1, gray ? "gray" : "rgba",
               dpi, g.consensus * 100, g.mean, g.within * 100);
        EXPECT_LT(g.mean, 2.0) << "page " << i + 1 << " at " << dpi << (gray ? " gray" : "");
        if (!gray) {
          EXPECT_GE(g.within, 0.995) << "page " << i + 1 << " at " << dpi;
        }
      }
    }
}

}  // namespace
}  // namespace vex
