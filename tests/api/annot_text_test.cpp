// Text extraction with the annotation services installed: the text of
// widget, free-text and stamp appearances comes after the page's own text
// (as pdftotext gives it), while the types a text-collecting device skips
// (here a Highlight) give none. Fixtures by tests/fixtures/annots/make_annots.py.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "forms/form_services_impl.h"
#include "test_support.h"
#include "text_fixture.h"

namespace vex {
namespace {

const EngineContext* annotTextEngine() {
  static EngineContext* engine = [] {
    EngineContext* e = new EngineContext(*texttest::textEngine());
    installEngineServices(&e->services);
    return e;
  }();
  return engine;
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string ourText(const char* fixture, int32_t index) {
  const texttest::Extraction e = texttest::extractPage(testsupport::fixturePath(fixture), index, false,
                                                       annotTextEngine());
  EXPECT_EQ(e.result, 0) << fixture;
  return e.text();
}

TEST(AnnotText, AppearanceTextMatchesPdftotext) {
  if (!testsupport::haveTool("pdftotext")) GTEST_SKIP() << "no pdftotext";
  const struct {
    const char* fixture;
    int32_t page;
  } cases[] = {{"annots/form.pdf", 1}, {"annots/appearances.pdf", 1}, {"annots/hostile.pdf", 2}};
  for (const auto& c : cases) {
    std::string reference;
    const std::string cmd = "pdftotext -q -raw -f " + std::to_string(c.page) + " -l " + std::to_string(c.page) + " " +
                            testsupport::shellQuote(testsupport::fixturePath(c.fixture)) + " -";
    ASSERT_EQ(testsupport::runCommand(cmd, &reference), 0) << c.fixture;
    const std::vector<std::string> expected = words(reference);
    ASSERT_FALSE(expected.empty()) << c.fixture;
    EXPECT_EQ(words(ourText(c.fixture, c.page - 1)), expected) << c.fixture;
  }
}

TEST(AnnotText, SkippedTypesGiveNoText) {
  const std::string text = ourText("annots/hostile.pdf", 1);
  EXPECT_NE(text.find("Shownword"), std::string::npos);
  EXPECT_EQ(text.find("Skippedword"), std::string::npos);
  // Without the annotation services the page has no annotation text at all.
  const texttest::Extraction bare =
      texttest::extractPage(testsupport::fixturePath("annots/form.pdf"), 0, false, texttest::textEngine());
  EXPECT_EQ(bare.text().find("Lovelace"), std::string::npos);
}

}  // namespace
}  // namespace vex
