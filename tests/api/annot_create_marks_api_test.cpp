// The API operations of the ink, note, popup and markup creators: the
// markup rectangles walked from a page's extracted characters (a word, two
// lines, swapped and overlong ranges, a range ending on a space) against
// the glyph boxes of mutool's structured text, and the popup parent checks
// made under the mutex.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "annots/pdf_annot.h"
#include "api/page_annot_create_marks.h"
#include "api/page_handle.h"
#include "api/page_text_api.h"
#include "document/pages/pdf_page.h"
#include "forms/form_services_impl.h"
#include "handle_test_support.h"
#include "test_support.h"
#include "text_fixture.h"
#include "text/extract/page_text_objs.h"

namespace vex {
namespace {

using testsupport::fixturePath;
using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::shellQuote;

// Fonts, text and annotations, as an application opening documents has.
const EngineContext* marksEngine() {
  static EngineContext* engine = [] {
    EngineContext* e = new EngineContext(*texttest::textEngine());
    installEngineServices(&e->services);
    return e;
  }();
  return engine;
}

double pt(Fixed26 v) { return static_cast<double>(v) / FIXED26_ONE; }

// A page handle of the document with its content loaded and its characters
// extracted; given back at the end.
class TextPage {
 public:
  TextPage(DocHandle* doc, int32_t index) : doc_(doc) {
    PdfPage* page = doc->getPage(index);
    if (page == nullptr) return;
    h_ = newPageHandle(doc, page, index);
    if (h_ == nullptr) return;
    h_->contentLoaded = loadPageContent(doc, page, &h_->status);
    apiObjsStart(h_, false);
  }
  ~TextPage() {
    if (h_ == nullptr) return;
    h_->textObjs.reset();
    if (h_->contentLoaded != 0) releasePageContent(doc_, h_->page);
    doc_->releasePage(h_->page);
    delete h_;
  }
  PageHandle* get() const { return h_; }
  const PageTextObjs* chars() const { return h_ != nullptr ? apiObjs(h_) : nullptr; }
  // The first index of the text, -1 when not found.
  int32_t find(const std::string& text) const {
    const PageTextObjs* c = chars();
    for (int32_t i = 0; c != nullptr && i + static_cast<int32_t>(text.size()) <= c->recordCount(); ++i) {
      bool same = true;
      for (size_t k = 0; same && k < text.size(); ++k) same = c->record(i + static_cast<int32_t>(k))->unicode == static_cast<uint8_t>(text[k]);
      if (same) return i;
    }
    return -1;
  }

 private:
  DocHandle* doc_;
  PageHandle* h_ = nullptr;
};

std::vector<FixedRect> walk(const PageTextObjs* chars, int32_t a, int32_t b, bool* ok) {
  GrowArray<FixedRect> out;
  *ok = markupRectsOfChars(chars, a, b, &out);
  return std::vector<FixedRect>(out.begin(), out.end());
}

bool sameRects(const std::vector<FixedRect>& a, const std::vector<FixedRect>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x0 != b[i].x0 || a[i].y0 != b[i].y0 || a[i].x1 != b[i].x1 || a[i].y1 != b[i].y1) return false;
  return true;
}

// mutool's glyph boxes of page 1 in page coordinates (y up; the page 300
// high), in reading order.
std::vector<FixedRect> mutoolGlyphs(const std::string& path) {
  std::vector<FixedRect> out;
  std::string xml;
  if (runCommand("mutool draw -q -F stext -o - " + shellQuote(path) + " 1", &xml) != 0) return out;
  const std::regex quad("<char quad=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), quad); it != std::sregex_iterator(); ++it) {
    std::istringstream in((*it)[1].str());
    FixedRect r;
    rectSetEmpty(r);
    for (int k = 0; k < 4; ++k) {
      double x = 0, y = 0;
      in >> x >> y;
      rectInclude(r, static_cast<Fixed26>(x * FIXED26_ONE), static_cast<Fixed26>((300 - y) * FIXED26_ONE));
    }
    out.push_back(r);
  }
  return out;
}

TEST(AnnotCreateMarksApi, MarkupRectanglesOfCharacters) {
  navtest::EditableCopy copy(fixturePath("editing/marks_text.pdf"), "marks_chars.pdf", nullptr, marksEngine());
  ASSERT_TRUE(copy.ok());
  TextPage page(copy.handle, 0);
  const PageTextObjs* chars = page.chars();
  ASSERT_NE(chars, nullptr);
  const int32_t n = chars->recordCount();
  const int32_t hello = page.find("Hello"), second = page.find("Second");
  ASSERT_EQ(hello, 0);
  ASSERT_GT(second, 11);
  bool ok = false;
  const std::vector<FixedRect> word = walk(chars, 0, 4, &ok);
  ASSERT_TRUE(ok);
  struct Case {
    const char* what;
    int32_t a, b;
    int32_t rects;                      // -1: refused
    const std::vector<FixedRect>* same;  // nullptr: no comparison
  };
  const std::vector<FixedRect> toEnd = walk(chars, second, n - 1, &ok);
  const Case cases[] = {
      {"a word", 0, 4, 1, nullptr},
      {"swapped", 4, 0, 1, &word},
      {"ending on a space", 0, 5, 1, &word},
      {"two lines", 0, second + 5, 2, nullptr},
      {"past the end", second, n + 1000, 1, &toEnd},
      {"a space alone", 5, 5, -1, nullptr},
      {"negative", -1, 4, -1, nullptr},
      {"negative end", 0, -4, -1, nullptr},
  };
  for (const Case& c : cases) {
    const std::vector<FixedRect> r = walk(chars, c.a, c.b, &ok);
    EXPECT_EQ(ok, c.rects >= 0) << c.what;
    if (c.rects < 0) continue;
    EXPECT_EQ(static_cast<int32_t>(r.size()), c.rects) << c.what;
    if (c.same != nullptr) {
      EXPECT_TRUE(sameRects(r, *c.same)) << c.what;
    }
  }
  EXPECT_FALSE(markupRectsOfChars(nullptr, 0, 4, nullptr));

  // The rectangles cover mutool's glyph boxes of the marked characters:
  // across in full; up and down they hold the baseline and most of the box
  // (mutool's boxes reach from the font's descender to its ascender, ours
  // are the em square the extractor records).
  if (!haveTool("mutool")) GTEST_SKIP() << "no mutool";
  const std::vector<FixedRect> glyphs = mutoolGlyphs(fixturePath("editing/marks_text.pdf"));
  ASSERT_GE(glyphs.size(), 22u);
  const std::vector<FixedRect> both = walk(chars, 0, second + 5, &ok);
  const Fixed26 tol = FIXED26_ONE / 10;
  auto covered = [&](const FixedRect& g, const FixedRect& r) {
    const Fixed26 overlap = std::min(g.y1, r.y1) - std::max(g.y0, r.y0);
    const Fixed26 baseline = g.y0 + (g.y1 - g.y0) * 299 / 1374;  // Helvetica: descender 299 of 1374 units
    return g.x0 >= r.x0 - tol && g.x1 <= r.x1 + tol && overlap * 10 >= (g.y1 - g.y0) * 7 && r.y0 <= baseline &&
           r.y1 > baseline;
  };
  for (int32_t k = 0; k < 5; ++k) {
    const FixedRect& g = glyphs[static_cast<size_t>(k)];
    EXPECT_TRUE(covered(g, word[0])) << k << ": glyph " << pt(g.x0) << "," << pt(g.y0) << "," << pt(g.x1) << ","
                                     << pt(g.y1) << " rect " << pt(word[0].x0) << "," << pt(word[0].y0) << ","
                                     << pt(word[0].x1) << "," << pt(word[0].y1);
  }
  for (int32_t k = 0; k < 11; ++k) EXPECT_TRUE(covered(glyphs[static_cast<size_t>(k)], both[0])) << k;
  for (int32_t k = 11; k < 17; ++k) EXPECT_TRUE(covered(glyphs[static_cast<size_t>(k)], both[1])) << k;
  // And they are the marked text's line boxes, not more: they stay within
  // the glyph rows.
  EXPECT_LT(both[0].y0, glyphs[0].y1);
  EXPECT_GT(both[1].y1, glyphs[11].y0);
  EXPECT_LT(both[1].y1, both[0].y0 + FIXED26_ONE * 3);
}

TEST(AnnotCreateMarksApi, PopupParents) {
  navtest::EditableCopy copy(fixturePath("editing/annot_pages.pdf"), "marks_popups.pdf", nullptr, marksEngine());
  ASSERT_TRUE(copy.ok());
  TextPage linkPage(copy.handle, 4);
  TextPage notePage(copy.handle, 0);
  PdfPage* p4 = linkPage.get()->page;
  PdfPage* p0 = notePage.get()->page;
  ASSERT_GT(p4->annotCount, 0);
  ASSERT_EQ(p4->annots[0]->annotType(), ANNOT_LINK);
  ASSERT_TRUE(apiAddAnnotText(copy.handle, p0, {FIXED26_ONE * 100, FIXED26_ONE * 700}));
  PdfAnnotBase* note = p0->annots[p0->annotCount - 1];
  const FixedRect r = {0, 0, FIXED26_ONE * 50, FIXED26_ONE * 50};
  struct Case {
    const char* what;
    PdfPage* page;
    PdfAnnotBase* parent;
    bool made;
  };
  const Case cases[] = {{"a Link", p4, p4->annots[0], false},
                        {"a note of another page", p4, note, false},
                        {"no parent", p0, nullptr, false},
                        {"the note", p0, note, true}};
  for (const Case& c : cases) EXPECT_EQ(apiAddAnnotPopup(copy.handle, c.page, c.parent, r, true), c.made) << c.what;
  // Every kind a popup may have, and those it may not.
  for (int32_t kind = 0; kind <= 26; ++kind) {
    const bool none = kind == ANNOT_LINK || kind == ANNOT_FREE_TEXT || kind == ANNOT_POPUP || kind == ANNOT_SOUND ||
                      kind == ANNOT_MOVIE || (kind >= ANNOT_WIDGET && kind <= ANNOT_3D);
    EXPECT_EQ(popupParentKindAllowed(kind), !none) << kind;
  }
}

}  // namespace
}  // namespace vex
