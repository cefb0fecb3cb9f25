// Vector pages (cairo: fills, caps, joins, dashes, nested clips, alpha, blend
// modes, groups and soft masks) rendered by the RGBA and gray devices and by
// pdftoppm and mutool: where the two references agree, ours must be within a
// mean absolute channel difference of 2 with 99.5% of pixels within 24.
#include <gtest/gtest.h>


#include "document/services/services.h"
#include "page_oracle.h"
#include "render/content_interpreter.h"
#include "render/device/color_access.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

TEST(VectorRender, PagesAgreeWithPdftoppmAndMutool) {
  if (!testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracles";
  uint8_t bgra[4];
  const uint32_t red[16] = {255};
  if (!colourToBgra(deviceRgbSpace(), red, bgra)) GTEST_SKIP() << "colour conversion not available";
  EngineContext engine;
  engine.services.install(contentInterpreter());
  expectPagesAgree("render/vector.pdf", &engine, AgreementBar());
}

}  // namespace
}  // namespace vex
