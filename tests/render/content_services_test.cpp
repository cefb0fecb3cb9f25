// The interpreter installed as the content services: pages compile their
// /Contents through it and run them on a device; Form XObject rewriting
// finds the marked-content operators by index.
#include <gtest/gtest.h>

#include "document/pages/pdf_page.h"
#include "document/services/services.h"
#include "fixture_pages.h"
#include "recording_device.h"
#include "render/content/compiled_content.h"
#include "render/content_interpreter.h"
#include "test_support.h"

using namespace vex;
using namespace vex::rendertest;

TEST(ContentServices, PagesCompileAndRunThroughTheInterpreter) {
  EngineContext engine;
  // Comes before open, which hands the engine to loadCatalog.
  engine.services.install(contentInterpreter());
  FixtureFile file;
  ASSERT_EQ(file.open(testsupport::fixturePath("render/content/ps_paths.pdf").c_str(), &engine), OPEN_OK);
  PdfPage* page = file.takePage(0);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->loadContent(nullptr), 1);
  ASSERT_NE(page->content, nullptr);
  EXPECT_GT(countTokens(page->content), 10);
  RecordingDevice device;
  std::atomic<int32_t> status{0};
  EXPECT_EQ(page->runPageContent(&device, MATRIX_IDENTITY, false, &status), 0);
  EXPECT_EQ(status.load(), RENDER_FINISHED);
  EXPECT_GE(device.paths.size(), 5u);
  EXPECT_EQ(device.log.front(), "beginPage");
  // The mask looks at these two bits alone; other flags may be set.
  EXPECT_EQ(device.textFlags & (DEVICE_FLAG_PAGE_CONTENT | DEVICE_FLAG_CMYK_INTENT), 0u);
  // A cancelled run does not replay.
  RecordingDevice idle;
  // The status is already cancelled when the run starts, so the run has to return -1 before a path
  // reaches the device.
  std::atomic<int32_t> cancelled{RENDER_CANCELLED};
  EXPECT_EQ(page->runPageContent(&idle, MATRIX_IDENTITY, false, &cancelled), -1);
  EXPECT_TRUE(idle.paths.empty());

  ContentServices* cs = file.doc()->services().content();
  // The same numbers stand in the ops list below, so a change to the operator order has to be made
  // in both places.
  EXPECT_EQ(cs->operatorIndex("BDC"), 4);
  EXPECT_EQ(cs->operatorIndex("EMC"), 13);
  EXPECT_EQ(cs->operatorIndex("nope"), -1);
  char text[] = "/P <</MCID 1>> BDC 0 0 m EMC";
  const int32_t ops[] = {4, 6, 13, -1};
  // The length excludes the closing NUL, and -1 ends the operator list. The 7 matches " 0 0 m "
  // with both outer spaces: what is left once BDC goes with its operands and EMC goes too.
  EXPECT_EQ(cs->removeContentOperators(text, static_cast<int32_t>(sizeof text - 1), ops), 7);
  while (page->useCount > 0) page->unloadContent();
  file.dropPage(page);
}
