// Shadings of all seven types and tiling and shading patterns
// (tests/fixtures/shading/shadings.pdf, made by make_shadings.py) rendered by
// the RGBA and gray devices and by pdftoppm and mutool. On pixels where the
// two references agree within 24, ours must be within a mean absolute
// channel difference of 2, and at most 1% of the pixels away from edges
// (where the references change by more than 48 between neighbours) may be
// off by more than 16.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "document/pages/pdf_page.h"
#include "document/services/services.h"
#include "fixture_pages.h"
#include "page_oracle.h"
#include "render/device/color_access.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

struct Figures {
  double consensus = 0;  // share of pixels where the references agree
  double mean = 0;       // mean absolute channel difference there
  double offFlat = 0;    // share of non-edge consensus pixels off by more than 16
};

Figures measure(const Pixels& ours, const Pixels& a, const Pixels& b) {
  Figures f;
  const int32_t w = std::min({ours.width, a.width, b.width}), h = std::min({ours.height, a.height, b.height});
  const int32_t c = ours.channels;
  auto at = [&](const Pixels& p, int32_t x, int32_t y, int32_t k) {
    return static_cast<int>(p.data[(static_cast<size_t>(y) * p.width + x) * p.channels + k]);
  };
  auto ref = [&](int32_t x, int32_t y, int32_t k) { return (at(a, x, y, k) + at(b, x, y, k)) / 2; };
  int64_t agree = 0, flat = 0, flatOff = 0;
  double sum = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      bool ok = true;
      for (int32_t k = 0; k < c && ok; ++k) ok = std::abs(at(a, x, y, k) - at(b, x, y, k)) <= 24;
      if (!ok) continue;
      ++agree;
      int worst = 0;
      for (int32_t k = 0; k < c; ++k) {
        const int d = std::abs(at(ours, x, y, k) - ref(x, y, k));
        sum += d;
        worst = std::max(worst, d);
      }
      bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      for (int32_t dy = -1; dy <= 1 && !edge; ++dy)
        for (int32_t dx = -1; dx <= 1 && !edge; ++dx)
          for (int32_t k = 0; k < c && !edge; ++k) edge = std::abs(ref(x + dx, y + dy, k) - ref(x, y, k)) > 48;
      if (edge) continue;
      ++flat;
      if (worst > 16) ++flatOff;
    }
  f.consensus = static_cast<double>(agree) / (static_cast<double>(w) * h);
  f.mean = agree > 0 ? sum / (static_cast<double>(agree) * c) : 0;
  f.offFlat = flat > 0 ? static_cast<double>(flatOff) / flat : 0;
  return f;
}

TEST(ShadingRender, PagesAgreeWithPdftoppmAndMutool) {
  if (!testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracles";
  uint8_t bgra[4];
  const uint32_t red[16] = {255};
  if (!colourToBgra(deviceRgbSpace(), red, bgra)) GTEST_SKIP() << "colour conversion not available";
  EngineContext engine;
  installDrawing(&engine);
  const std::string pdf = testsupport::fixturePath("shading/shadings.pdf");
  FixtureFile file;
  ASSERT_EQ(file.open(pdf.c_str(), &engine), OPEN_OK);
  const int32_t pages = file.pageCount();
  ASSERT_GE(pages, 8);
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
        const Figures f = measure(ours, pp, mu);
        printf("page %d %s %3.0f dpi: consensus %.1f%% mean %.3f flat-off16 %.3f%%\n", i + 1, gray ? "gray" : "rgba",
               dpi, f.consensus * 100, f.mean, f.offFlat * 100);
        EXPECT_LE(f.mean, 2.0) << "page " << i + 1 << " at " << dpi << (gray ? " gray" : "");
        EXPECT_LE(f.offFlat, 0.01) << "page " << i + 1 << " at " << dpi << (gray ? " gray" : "");
      }
    }
}

}  // namespace
}  // namespace vex
