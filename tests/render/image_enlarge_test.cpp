// Images drawn much larger than their size keep sharp blocks unless they ask
// for interpolation, as pdftoppm and mutool draw them: inline stencils, gray
// and RGB images at two and four times, upright and turned a quarter. The
// fixture is made by tests/fixtures/images/make_inline_enlarged.py.
#include <gtest/gtest.h>

#include "document/services/services.h"
#include "fixture_pages.h"
#include "page_oracle.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

TEST(ImageEnlarge, InlineImagesAgreeWithPdftoppmAndMutool) {
  if (!testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracles";
  EngineContext engine;
  installDrawing(&engine);
  expectPagesAgree("images/inline_enlarged.pdf", &engine, AgreementBar());
}

}  // namespace
}  // namespace vex
