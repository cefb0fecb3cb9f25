// Fonts drawn by a stand-in for their own program, against pdftoppm and
// mutool where the two agree: fonts without a program in the standard font
// of their family and style (narrow families narrowed to their Widths), and
// TrueType subsets whose damaged programs the font engine refuses, drawn in
// the serif their name tells rather than in the default sans.
#include <gtest/gtest.h>

#include "document/services/services.h"
#include "fixture_pages.h"
#include "fonts/font_service_impl.h"
#include "fonts/outline/std_font_files.h"
#include "fonts/registry/global_instance.h"
#include "page_oracle.h"
#include "render/content_interpreter.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

bool haveOracles() { return testsupport::haveTool("pdftoppm") && testsupport::haveTool("mutool"); }

void comparePages(const char* fixture) {
  EngineContext engine;
  engine.registry = &globalResources();
  engine.services.install(contentInterpreter());
  engine.services.install(fontServiceImpl());
  loadStdFontOutlineDir(VEX_RESOURCE_DIR "/stdfonts");
  // As in text_render_test: the references quantise glyph positions in
  // their caches, so the share within 24 is held at 97.5%.
  AgreementBar bar;
  bar.within = 0.975;
  expectPagesAgree(fixture, &engine, bar);
}

TEST(SubstituteRender, FamilyStyleAndNarrowWidthsAgreeWithPdftoppmAndMutool) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  comparePages("fonts/pdf/substitute_fonts.pdf");
}

TEST(SubstituteRender, DamagedTrueTypeSubsetsAgreeWithPdftoppmAndMutool) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  comparePages("fonts/pdf/damaged_truetype.pdf");
}

}  // namespace
}  // namespace vex
