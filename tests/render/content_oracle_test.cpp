// Every page of the generated fixtures compiles to the operations and
// operands pikepdf.parse_content_stream reads, except the documented drops
// (operators without handler; the white-space byte before EI).
#include <gtest/gtest.h>

#include <sstream>

#include "content_dump.h"
#include "document/pages/pdf_page.h"
#include "fixture_pages.h"
#include "test_support.h"

using namespace vex;
using namespace vex::contenttest;
using namespace vex::rendertest;

// Each page adds a "page N" line and its operations to one dump for the whole file, which is
// compared with the script's output for the same path in one go. Pages count from 0 here, so the
// script has to number them the same way.
TEST(ContentOracle, PagesMatchPikepdf) {
  if (!havePikepdf()) GTEST_SKIP() << "pikepdf missing";
  const std::vector<std::string> files = contentFixtures();
  // contentFixtures returns an empty list when its folder cannot be opened; without this floor the
  // loop would then pass with nothing compared.
  ASSERT_GE(files.size(), 25u);
  int pages = 0, operations = 0, inlineImages = 0;
  for (const std::string& path : files) {
    std::string oracle;
    ASSERT_EQ(testsupport::runCommand("/usr/bin/python3 " + testsupport::shellQuote(testsupport::fixturePath(
                                                                 "render/dump_content.py")) +
                                          " " + testsupport::shellQuote(path),
                                      &oracle),
              0)
        << path;
    FixtureFile file;
    ASSERT_EQ(file.open(path.c_str()), OPEN_OK) << path;
    std::string ours;
    const int32_t n = file.pageCount();
    for (int32_t i = 0; i < n; ++i) {
      PdfPage* page = file.takePage(i);
      ASSERT_NE(page, nullptr);
      CompiledContent c;
      // EXPECT rather than ASSERT, so that a failed compile still reaches freeCompiledContent and
      // dropPage below.
      EXPECT_EQ(compilePageContents(&file, page, &c), 0) << path << " page " << i;
      ours += "page " + std::to_string(i) + "\n" + dumpContent(&c);
      operations += static_cast<int>(countTokens(&c));
      inlineImages += c.images.size();
      freeCompiledContent(&c);
      file.dropPage(page);
      ++pages;
    }
    EXPECT_EQ(compareDumps(ours, oracle), "") << path;
  }
  // Keeps the fixtures from losing their inline images unnoticed.
  EXPECT_GT(inlineImages, 3);
  std::cout << files.size() << " files, " << pages << " pages, " << operations << " operations, " << inlineImages
            << " inline images\n";
}
