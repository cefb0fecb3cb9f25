// Type 0 fonts over CID-keyed CFF programs without a CIDToGIDMap: the CIDs
// reach the glyphs through the CFF charset, whether the program comes bare
// (CIDFontType0C) or inside an OpenType file, so every page of the fixture
// draws the same text as the bare program does and as mutool draws it (a
// CID taken for a glyph index draws other letters, or none, at the W
// advances).
#include <gtest/gtest.h>

#include "document/pages/pdf_page.h"
#include "document/services/services.h"
#include "fixture_pages.h"
#include "fonts/font_service_impl.h"
#include "fonts/registry/global_instance.h"
#include "page_oracle.h"
#include "render/content_interpreter.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

constexpr const char* kFixture = "fonts/cid/cid_cff.pdf";

void renderPages(std::vector<Pixels>* out) {
  EngineContext engine;
  engine.registry = &globalResources();
  engine.services.install(contentInterpreter());
  engine.services.install(fontServiceImpl());
  FixtureFile file;
  ASSERT_EQ(file.open(testsupport::fixturePath(kFixture).c_str(), &engine), OPEN_OK);
  for (int32_t i = 0; i < file.pageCount(); ++i) {
    PdfPage* page = file.takePage(i);
    ASSERT_NE(page, nullptr);
    Pixels p;
    EXPECT_EQ(renderOurs(page, 72, true, &p), 0);
    file.dropPage(page);
    out->push_back(std::move(p));
  }
}

int32_t inkPixels(const Pixels& p) {
  int32_t n = 0;
  for (uint8_t v : p.data) n += v < 128;
  return n;
}

TEST(CidCffRender, OpenTypePagesDrawWhatTheBareProgramDraws) {
  std::vector<Pixels> pages;
  renderPages(&pages);
  ASSERT_EQ(pages.size(), 3u);
  ASSERT_GT(inkPixels(pages[2]), 500);
  for (int32_t i = 0; i < 2; ++i) {
    ASSERT_EQ(pages[i].data.size(), pages[2].data.size());
    int32_t differing = 0;
    for (size_t k = 0; k < pages[i].data.size(); ++k) differing += std::abs(pages[i].data[k] - pages[2].data[k]) > 24;
    EXPECT_EQ(differing, 0) << "page " << i + 1;
  }
}

TEST(CidCffRender, PagesAgreeWithMutool) {
  if (!testsupport::haveTool("mutool")) GTEST_SKIP() << "no mutool";
  std::vector<Pixels> pages;
  renderPages(&pages);
  const std::string pdf = testsupport::fixturePath(kFixture);
  for (int32_t i = 0; i < static_cast<int32_t>(pages.size()); ++i) {
    Pixels mu;
    ASSERT_TRUE(renderMutool(pdf, i + 1, 72, true, &mu));
    const Agreement g = compare(pages[i], mu, mu);
    EXPECT_TRUE(g.sizesMatch) << "page " << i + 1;
    EXPECT_LT(g.mean, 2.0) << "page " << i + 1;
  }
}

}  // namespace
}  // namespace vex
