// Mask images drawn as the reference renderers draw them: a Mask image
// without ImageMask true (1-, 2-, 4- and 8-bit gray, 1-bit without a colour
// space) masks by its samples as opacity, a stencil Mask by its bits; an
// SMask of 4-bit samples as they are scaled. The fixture is made by
// tests/fixtures/images/make_mismatch_fixtures.py.
#include <gtest/gtest.h>

#include "document/services/services.h"
#include "fixture_pages.h"
#include "page_oracle.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

TEST(MaskImages, PagesAgreeWithPdftoppmAndMutool) {
  if (!testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracles";
  EngineContext engine;
  installDrawing(&engine);
  expectPagesAgree("images/mask_images.pdf", &engine, AgreementBar());
}

}  // namespace
}  // namespace vex
