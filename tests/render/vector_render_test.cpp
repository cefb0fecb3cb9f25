// Vector pages (cairo: fills, caps, joins, dashes, nested clips, alpha, blend
// modes, groups and soft masks) and image pages rendered by the RGBA and gray
// devices and by pdftoppm and mutool: where the two references agree, ours
// must be within a mean absolute channel difference of 2 with 99.5% of
// pixels within 24.
#include <gtest/gtest.h>

#include "color/color_service_impl.h"
#include "document/services/services.h"
#include "page_oracle.h"
#include "render/content_interpreter.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

void expectFixtureAgrees(const char* fixture) {
  EngineContext engine;
  engine.services.install(contentInterpreter());
  engine.services.install(colorServiceImpl());
  expectPagesAgree(fixture, &engine, AgreementBar());
}

TEST(VectorRender, PagesAgreeWithPdftoppmAndMutool) {
  if (!testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracles";
  expectFixtureAgrees("render/vector.pdf");
}

// Images of every depth and colour space, masks, soft masks with and without
// Matte, colour keys, quarter turns, rotations, skews and mirrors.
TEST(ImageRender, PagesAgreeWithPdftoppmAndMutool) {
  if (!testsupport::haveTool("pdftoppm") || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracles";
  expectFixtureAgrees("render/images.pdf");
}

}  // namespace
}  // namespace vex
