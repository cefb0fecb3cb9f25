// Laid-out text in a real embedded font, saved and read back by pdftotext
// -bbox: every line of a wrapped paragraph lies inside its box, centred
// lines are centred and right-aligned lines end at the box's right edge
// (within half a point), and no word is lost.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "api/content_builder.h"
#include "api/doc_handle.h"
#include "api/page_edit.h"
#include "api/page_handle.h"
#include "color/color_service_impl.h"
#include "document/pages/pdf_page.h"
#include "document/services/font_services.h"
#include "embed_test_support.h"
#include "fonts/pdf_font.h"
#include "render/content_interpreter.h"
#include "test_support.h"
#include "writer/incremental_save.h"

namespace vex {
namespace {

using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::shellQuote;

// Used twice: the test skips when this file can't be opened, and the engine is built with it as
// its one font file, so the family name asked for later has to come from here.
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Word {
  double x0, y0, x1, y1;
  std::string text;
};

// The words of pdftotext -bbox for page 1 (coordinates from the top left).
std::vector<Word> bboxWords(const std::string& pdf) {
  std::string html;
  runCommand("pdftotext -bbox -f 1 -l 1 " + shellQuote(pdf) + " - 2>/dev/null", &html);
  std::vector<Word> words;
  size_t pos = 0;
  while ((pos = html.find("<word ", pos)) != std::string::npos) {
    Word w{};
    const size_t close = html.find('>', pos), end = html.find("</word>", pos);
    if (close == std::string::npos || end == std::string::npos) break;
    std::sscanf(html.c_str() + pos, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.x0, &w.y0, &w.x1,
                &w.y1);
    // The text is taken raw, with HTML entities left undecoded. That suits the sample texts, which
    // hold no ampersand or angle bracket.
    w.text = html.substr(close + 1, end - close - 1);
    words.push_back(w);
    pos = end;
  }
  return words;
}

// Words grouped by line (their top rounded to a tenth of a point).
std::map<long, std::vector<Word>> byLine(const std::vector<Word>& words) {
  std::map<long, std::vector<Word>> lines;
  for (const Word& w : words) lines[std::lround(w.y0 * 10)].push_back(w);
  return lines;
}

struct LayoutCase {
  const char* name;
  // 0 is left, 1 centred and 2 right, as the expected positions in the test show.
  int32_t alignment;
  const char* text;
};

TEST(TextLayoutOracle, WrappedLinesFitAndAlignInTheirBox) {
  for (const char* tool : {"pdftotext", "qpdf"})
    if (!haveTool(tool)) GTEST_SKIP() << tool << " missing";
  if (!std::ifstream(kDejaVu).good()) GTEST_SKIP() << "DejaVu Sans missing";
  // The newline in the first text forces a paragraph break on top of the wrapping. The path in the
  // last has no space to break at and is wider than the box, so it has to be split inside the
  // word.
  const LayoutCase cases[] = {
      {"centred", 1,
       "The quick brown fox jumps over the lazy dog, then rests a while beside the river bank, "
       "watching the boats drift slowly past the old mill.\nA second paragraph starts here."},
      {"right", 2, "Right aligned lines end at the edge of the box, whatever their length may be."},
      {"left with a path that must be cut", 0,
       "see /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-BoldOblique.ttf for the file"},
  };
  const double boxLeft = 100, boxWidth = 180, size = 12;
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    embedtest::Engine engine({kDejaVu});
    engine.context.services.install(contentInterpreter());
    engine.context.services.install(colorServiceImpl());
    // The alignment differs in all three cases, so it also keeps their file names apart.
    const std::string path = embedtest::blankFile(std::string("layout-") + std::to_string(c.alignment) + ".pdf");
    {
      // The inner block ends this object's life before qpdf and pdftotext read the same path.
      embedtest::OpenFile f(path, &engine);
      ASSERT_NE(f.h(), nullptr);
      DocHandle* h = f.h();
      PdfPage* page = h->getPage(0);
      ASSERT_NE(page, nullptr);
      ASSERT_EQ(loadPageContent(h, page, nullptr), 1);
      PdfFont* font = h->newFontCID("DejaVu Sans", 8);
      ASSERT_NE(font, nullptr);
      const NamedResource* named = apiAddResFont(h, nullptr, page, font);
      ASSERT_NE(named, nullptr);
      ContentBuilder pc;
      contentTextBegin(&pc);
      ASSERT_TRUE(apiContentSetFont(&pc, named, static_cast<float>(size)));
      // Leading of 16 puts neighbouring lines about 160 keys apart in byLine, far more than
      // rounding could merge.
      contentTextSetLeading(&pc, 16);
      // The draw call gets a width but no left edge, so this starting point is what places the box
      // at x = 100.
      contentTextMove(&pc, static_cast<float>(boxLeft), 700);
      const std::u16string text = embedtest::u16(c.text);
      const int32_t lines = apiContentDrawText2(&pc, named, reinterpret_cast<const uint16_t*>(text.c_str()),
                                                c.alignment, static_cast<float>(boxWidth));
      EXPECT_GT(lines, 2);
      contentTextEnd(&pc);
      ASSERT_TRUE(apiAddContent(h, page, &pc, true));
      unloadFont(f.doc(), font);
      releasePageContent(h, page);
      h->releasePage(page);
      ASSERT_EQ(h->saveDocument(nullptr), SAVE_DONE);
    }
    EXPECT_EQ(runCommand("qpdf --check " + shellQuote(path) + " >/dev/null 2>&1"), 0);

    const std::vector<Word> words = bboxWords(path);
    std::string joined;
    for (const Word& w : words) joined += w.text;
    std::string expected;
    for (const char* p = c.text; *p; ++p)
      if (*p != ' ' && *p != '\n') expected += *p;
    // Spaces and newlines are dropped on both sides, so a path cut into pieces over several lines
    // still compares equal once they are joined.
    EXPECT_EQ(joined, expected) << "a word was lost or changed";
    const auto lines = byLine(words);
    EXPECT_GT(lines.size(), 2u);
    for (const auto& [top, ws] : lines) {
      const double x0 = ws.front().x0, x1 = ws.back().x1;
      EXPECT_GE(x0, boxLeft - 0.5) << "line at " << top / 10.0;
      EXPECT_LE(x1, boxLeft + boxWidth + 0.5) << "line at " << top / 10.0;
      // With the box from 100 to 280, the target is 190 for the middle of a centred line, 280 for
      // the right end and 100 for the left start.
      const double expected = c.alignment == 1 ? boxLeft + boxWidth / 2 : c.alignment == 2 ? boxLeft + boxWidth : boxLeft;
      const double got = c.alignment == 1 ? (x0 + x1) / 2 : c.alignment == 2 ? x1 : x0;
      EXPECT_NEAR(got, expected, 0.5) << "line at " << top / 10.0;
    }
  }
}

}  // namespace
}  // namespace vex
