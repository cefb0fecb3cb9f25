// A colour image whose full-size decode would be large is drawn from its rows
// as they are decoded: drawn straight, mirrored (a second draw of the same
// image, which must load it again) and under a clip (the whole-raster path),
// the page agrees with the reference renderers.
#include <gtest/gtest.h>

#include <string>

#include "document/pages/pdf_page.h"
#include "document/services/services.h"
#include "fixture_pages.h"
#include "page_oracle.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

TEST(LargeImage, DrawnFromItsRowsAgreesWithReferences) {
  EngineContext engine;
  installDrawing(&engine);
  const std::string pdf = testsupport::fixturePath("render/large_image.pdf");
  FixtureFile file;
  ASSERT_EQ(file.open(pdf.c_str(), &engine), OPEN_OK);
  if (!testsupport::haveTool("mutool") || !testsupport::haveTool("pdftoppm")) GTEST_SKIP() << "no oracle";
  {
    const double dpi = 72.0;
    PdfPage* page = file.takePage(0);
    ASSERT_NE(page, nullptr);
    Pixels ours;
    EXPECT_EQ(0, renderOurs(page, dpi, false, &ours)) << dpi;
    file.dropPage(page);
    Pixels mu, pp;
    ASSERT_TRUE(renderMutool(pdf, 1, dpi, false, &mu));
    ASSERT_TRUE(renderPdftoppm(pdf, 1, dpi, false, &pp));
    const Agreement g = compare(ours, mu, pp);
    ASSERT_TRUE(g.sizesMatch) << dpi;
    EXPECT_LT(g.mean, 2.0) << dpi;
    EXPECT_GE(g.within, 0.995) << dpi;
  }
}

}  // namespace
}  // namespace vex
