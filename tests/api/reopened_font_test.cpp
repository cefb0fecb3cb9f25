// New text in a file whose annotation appearances an earlier session drew
// (tests/fixtures/annots/reopened.pdf, made by make_reopened.py): the
// first session draws and saves them, the second sets new text into the
// FreeText through the API call the Java export makes and saves. The text
// is set in the font the file already holds, its subset extended by the new
// glyphs: one Type 0 font in the file (pikepdf), the new text and the
// caption read back (pdftotext), and the caption drawn as before the
// second session (pdftoppm). A program of its own: it registers the
// annotation font globally.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "api/doc_handle.h"
#include "api/document_file.h"
#include "api/page_fields_api.h"
#include "api/page_handle.h"
#include "base/io_stream.h"
#include "document/pages/pdf_page.h"
#include "fonts/registry/global_instance.h"
#include "fonts/registry/global_resources.h"
#include "forms/form_services_impl.h"
#include "test_support.h"

namespace vex {
namespace {

using testsupport::runCommand;
using testsupport::shellQuote;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class ReopenedFont : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st;
    if (stat(kDejaVu, &st) != 0) GTEST_SKIP() << "DejaVu Sans is not installed";
    GlobalResources& g = globalResources();
    if (g.annotFontName() == nullptr) {
      ASSERT_EQ(g.fontfileListStart(), 0);
      g.fontfileListAdd(kDejaVu);
      g.fontfileListEnd();
      ASSERT_NE(g.setAnnotFont("DejaVu Sans"), 0);
    }
    engine_.registry = &g;
    installEngineServices(&engine_.services);
  }

  // One session on path: the page loaded (appearances drawn where the file
  // has none), the FreeText given text when text is not empty, saved
  // incrementally.
  void session(const std::string& path, const std::string& text) {
    FileStream file;
    DocumentFile doc;
    ASSERT_EQ(file.open(path.c_str(), 3), 0);
    ASSERT_EQ(doc.open(&file, nullptr, &engine_), OPEN_CODE_OK);
    DocHandle* h = doc.handle;
    PdfPage* page = h->getPage(0);
    ASSERT_NE(page, nullptr);
    std::atomic<int32_t> status{0};
    ASSERT_NE(loadPageContent(h, page, &status), 0);
    if (!text.empty()) {
      std::vector<uint16_t> units(text.begin(), text.end());
      units.push_back(0);
      ASSERT_TRUE(apiSetAnnotEditText(h, page->annots[1], units.data(), nullptr));
    }
    EXPECT_EQ(h->saveDocument(nullptr), 1);
    releasePageContent(h, page);
    h->releasePage(page);
  }

  // pdftoppm's gray pixels of the caption's neighbourhood, or "".
  static std::string captionPixels(const std::string& pdf) {
    const std::string prefix = testsupport::scratchDir() + "/caption";
    if (runCommand("pdftoppm -r 72 -gray -singlefile -x 150 -y 160 -W 100 -H 20 " + shellQuote(pdf) + " " +
                   shellQuote(prefix)) != 0)
      return "";
    std::vector<uint8_t> bytes;
    if (!testsupport::readFile(prefix + ".pgm", bytes)) return "";
    return std::string(bytes.begin(), bytes.end());
  }

  EngineContext engine_;
};

TEST_F(ReopenedFont, NewTextExtendsTheFontOfTheEarlierSession) {
  const std::string path = testsupport::scratchDir() + "/reopened-font.pdf";
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(testsupport::readFile(testsupport::fixturePath("annots/reopened.pdf"), bytes));
  ASSERT_TRUE(testsupport::writeFile(path, bytes.data(), bytes.size()));
  session(path, "");
  const bool poppler = testsupport::haveTool("pdftoppm") && testsupport::haveTool("pdftotext");
  const std::string before = poppler ? captionPixels(path) : "";
  session(path, "Zebra jumps");

  if (testsupport::haveTool("qpdf")) EXPECT_EQ(runCommand("qpdf --check " + shellQuote(path) + " >/dev/null 2>&1"), 0);
  if (poppler) {
    std::string text;
    ASSERT_EQ(runCommand("pdftotext -q " + shellQuote(path) + " -", &text), 0);
    EXPECT_NE(text.find("Zebra jumps"), std::string::npos) << text;
    EXPECT_NE(text.find("Caption"), std::string::npos) << text;
    // The caption's glyphs are still in the rewritten subset.
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(captionPixels(path), before);
  }
  if (runCommand("/usr/bin/python3 -c 'import pikepdf' >/dev/null 2>&1") == 0) {
    std::string count;
    ASSERT_EQ(runCommand("/usr/bin/python3 -c " +
                             shellQuote("import pikepdf,sys\np=pikepdf.open(sys.argv[1])\n"
                                        "print(sum(1 for o in p.objects if isinstance(o, pikepdf.Dictionary) and "
                                        "o.get('/Subtype') == '/Type0'))") +
                             " " + shellQuote(path),
                         &count),
              0);
    EXPECT_EQ(count, "1\n");
  }
}

}  // namespace
}  // namespace vex
