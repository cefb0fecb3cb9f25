// The gray device against the colour device on gray_parity.pdf
// (make_gray_parity.py), one page for each class of difference they once
// had: images placed at fractional offsets, colour-key masks, hairline
// rectangles, inline images drawn again after the other device decoded them,
// knockout groups; and CMYK mesh shadings, which the gray device painted as
// the gray of their RGB instead of the gray it gives CMYK fills. Each page is
// drawn in colour, then in gray, then in colour again with one loaded
// content, as an application that shows a page and makes a gray picture of it
// does; the gray page must match the colour page taken to gray (CMYK pages
// aside), and chosen pixels must hold the values the page's content gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>

#include "document/pages/pdf_page.h"
#include "fixture_pages.h"
#include "page_oracle.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

// The gray of an RGB pixel with the gray device's own weights.
double luminance(const uint8_t* rgb) { return (306.0 * rgb[0] + 601.0 * rgb[1] + 117.0 * rgb[2]) / 1024.0; }

struct Probe {
  int32_t x, y;   // pixel at 72 dpi (y down)
  int32_t gray;   // what the content paints there
  const char* what;
};

struct ParityCase {
  int32_t page;  // 1-based
  const char* what;
  Probe probes[4];
  int32_t probeCount;
  // The colour page taken to gray is the reference; off where the gray page
  // follows the colour space's own gray instead (CMYK: the colour page goes
  // through the CMYK table).
  bool sameAsColour = true;
};

// Expected values: 50% black over white is 127 or 128; a blue pixel is
// 117 x 255 / 1024 = 29; the inline image's quadrants are 0, 64, 128 and 32.
const ParityCase kCases[] = {
    {1, "4 x 4 image at a fractional offset, drawn straight onto the page",
     {{10, 9, 0, "top left corner pixel, partly covered: whole on both pages"},
      {12, 11, 0, "top left black cell"},
      {17, 11, 255, "white cell beside it"}},
     3},
    {2, "colour-key Mask array: the keyed red half shows the 50% gray below",
     {{10, 20, 128, "keyed red sample"}, {30, 20, 29, "blue sample"}}, 2},
    {3, "hairline rectangles 0.3 pt across fill whole pixels",
     {{20, 37, 0, "lowest horizontal bar"}, {1, 20, 0, "leftmost vertical bar"}, {20, 36, 255, "beside a bar"}}, 3},
    {4, "inline image drawn again after the other device decoded it",
     {{10, 10, 0, "top left quadrant"}, {30, 10, 64, "top right"}, {10, 30, 128, "bottom left"}, {30, 30, 32, "bottom right"}},
     4},
    {5, "knockout group: the second rectangle replaces the first where they overlap",
     {{20, 20, 128, "overlap"}, {8, 30, 128, "first rectangle alone"}}, 2},
    // CMYK bytes 51, 102, 153, 0: 255 - ((306 x 51 + 601 x 102 + 117 x 153) >> 10) = 163.
    {6, "CMYK triangle mesh: the gray of the flat fill of its colour",
     {{5, 20, 163, "mesh"}, {15, 20, 163, "mesh"}, {30, 20, 163, "flat fill"}}, 3, false},
    {7, "CMYK Coons patch: the gray of the flat fill of its colour",
     {{5, 20, 163, "patch"}, {15, 20, 163, "patch"}, {30, 20, 163, "flat fill"}}, 3, false},
};

void PrintTo(const ParityCase& c, std::ostream* os) { *os << "page " << c.page << ": " << c.what; }

class GrayParity : public ::testing::TestWithParam<ParityCase> {};

TEST_P(GrayParity, GrayPageMatchesTheColourPage) {
  const ParityCase& c = GetParam();
  EngineContext engine;
  installDrawing(&engine);
  FixtureFile file;
  ASSERT_EQ(file.open(testsupport::fixturePath("render/gray_parity.pdf").c_str(), &engine), OPEN_OK);
  PdfPage* page = file.takePage(c.page - 1);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->loadContent(nullptr), 1);
  Pixels colour, gray, again;
  EXPECT_EQ(renderOurs(page, 72, false, &colour), 0);
  EXPECT_EQ(renderOurs(page, 72, true, &gray), 0);
  EXPECT_EQ(renderOurs(page, 72, false, &again), 0);
  page->unloadContent();
  file.dropPage(page);
  ASSERT_EQ(gray.width, 40);
  ASSERT_EQ(gray.height, 40);
  ASSERT_EQ(colour.width, gray.width);
  ASSERT_EQ(colour.height, gray.height);
  EXPECT_EQ(colour.data, again.data) << "the colour page changed after a gray draw";
  double sum = 0;
  for (size_t i = 0; i < gray.data.size(); i++) sum += std::fabs(luminance(&colour.data[3 * i]) - gray.data[i]);
  const double mean = sum / static_cast<double>(gray.data.size());
  printf("page %d (%s): mean difference %.3f\n", c.page, c.what, mean);
  if (c.sameAsColour) EXPECT_LE(mean, 1.0) << c.what;
  for (int32_t k = 0; k < c.probeCount; k++) {
    const Probe& p = c.probes[k];
    const size_t i = static_cast<size_t>(p.y) * gray.width + p.x;
    EXPECT_NEAR(gray.data[i], p.gray, 1) << c.what << ": gray page, " << p.what;
    if (c.sameAsColour)
      EXPECT_NEAR(luminance(&colour.data[3 * i]), p.gray, 1.5) << c.what << ": colour page, " << p.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, GrayParity, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ParityCase>& info) {
                           return "page" + std::to_string(info.param.page);
                         });

}  // namespace
}  // namespace vex
