// Mask images and enlarged images drawn as the reference renderers draw
// them. mask_images.pdf (tests/fixtures/images/make_mismatch_fixtures.py): a
// Mask image without ImageMask true (1-, 2-, 4- and 8-bit gray, 1-bit without
// a colour space) masks by its samples as opacity, a stencil Mask by its
// bits; an SMask of 4-bit samples as they are scaled.
// inline_enlarged.pdf (tests/fixtures/images/make_inline_enlarged.py): small
// inline stencils, gray and RGB images drawn two and four times their size,
// upright and turned a quarter, keep sharp blocks unless they ask for
// interpolation. decode_keys.pdf (tests/fixtures/images/make_decode_keys.py):
// RGB images whose Decode array turns components around, and inline images
// that give a key both abbreviated and in full (the full name holds).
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
  for (const char* fixture : {"images/mask_images.pdf", "images/inline_enlarged.pdf", "images/decode_keys.pdf"}) {
    SCOPED_TRACE(fixture);
    expectPagesAgree(fixture, &engine, AgreementBar());
  }
}

}  // namespace
}  // namespace vex
