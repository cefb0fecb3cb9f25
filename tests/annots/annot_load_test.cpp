// Loading annotations from a page's Annots (tests/fixtures/annots/load.pdf,
// made by make_annots.py): the class chosen by Subtype, the reference, the
// colour, flag, appearance-state and popup entries, Square margins and the
// actions of links and widgets; reload gives the same values.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "annot_test_engine.h"
#include "annots/annot_classes.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_page.h"
#include "fixture_pages.h"
#include "test_support.h"

namespace vex {
namespace {

using rendertest::FixtureFile;

class AnnotLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    annottest::annotEngine(&engine_);
    ASSERT_EQ(file_.open(testsupport::fixturePath("annots/load.pdf").c_str(), &engine_), 0);
    page_ = file_.takePage(0);
    ASSERT_NE(page_, nullptr);
    ASSERT_EQ(page_->loadContent(nullptr), 1);
    for (int32_t i = 0; i < page_->annotCount; ++i) {
      PdfAnnot* a = static_cast<PdfAnnot*>(page_->annots[i]);
      if (a != nullptr && a->name.bytes != nullptr) byName_[reinterpret_cast<const char*>(a->name.bytes)] = a;
    }
  }
  void TearDown() override {
    if (page_ != nullptr) {
      page_->unloadContent();
      file_.dropPage(page_);
    }
  }
  PdfAnnot* named(const std::string& nm) {
    auto it = byName_.find(nm);
    return it == byName_.end() ? nullptr : it->second;
  }

  EngineContext engine_;
  FixtureFile file_;
  PdfPage* page_ = nullptr;
  std::map<std::string, PdfAnnot*> byName_;
};

TEST_F(AnnotLoad, ColourWordFromCAndCA) {
  const struct {
    const char* name;
    uint32_t color;
  } cases[] = {
      {"gray", 0xFF999999u},      // one component: gray (0.6: 153)
      {"red", 0xFFFF0000u},       // three: RGB
      {"none", 0xFF000000u},      // none: the default stays
      {"two", 0xFF000000u},       // two: unsupported count, the default stays
      {"paleblue", 0x990000FFu},  // a real CA is the alpha (0.6: 153)
      {"intca", 0xFF0000FFu},     // an integer CA is ignored
      {"clamped", 0xFFFF0000u},   // 1.5 gives 255, -0.2 and a string 0
  };
  for (const auto& c : cases) {
    PdfAnnot* a = named(c.name);
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_EQ(a->colorWord, c.color) << c.name;
  }
  // Four components go through DeviceCMYK: K = 1 is near black, opaque.
  PdfAnnot* k = named("cmyk");
  ASSERT_NE(k, nullptr);
  const uint32_t w = k->colorWord;
  EXPECT_EQ(w >> 24, 255u);
  for (int shift : {0, 8, 16}) EXPECT_LT((w >> shift) & 0xFF, 64u) << shift;
}

TEST_F(AnnotLoad, FlagsFromIntegerRealAndReference) {
  const struct {
    const char* name;
    int32_t flags;
  } cases[] = {{"realflags", 5}, {"refflags", 6}, {"badflags", 0}, {"red", 0}};
  for (const auto& c : cases) {
    PdfAnnot* a = named(c.name);
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_EQ(a->flags, c.flags) << c.name;
  }
}

TEST_F(AnnotLoad, AppearanceStates) {
  PdfAnnot* off = named("off");
  PdfAnnot* on = named("on");
  ASSERT_NE(off, nullptr);
  ASSERT_NE(on, nullptr);
  // State names in the dictionary's sorted order; AS picks the form.
  ASSERT_EQ(off->stateCount(), 2);
  EXPECT_STREQ(off->stateNameAt(0), "Off");
  EXPECT_STREQ(off->stateNameAt(1), "On");
  EXPECT_STREQ(off->stateName(), "Off");
  ASSERT_NE(off->appearance, nullptr);
  ASSERT_NE(on->appearance, nullptr);
  ASSERT_EQ(off->appearance->value.kind, KIND_STREAM);
  ASSERT_EQ(on->appearance->value.kind, KIND_STREAM);
  EXPECT_NE(off->appearance->value.stream->objNum, on->appearance->value.stream->objNum);
  EXPECT_STREQ(on->stateName(), "On");

  // Without AS a state dictionary gives neither names nor a form; an AS not
  // among the states gives the names but no form.
  PdfAnnot* none = named("nostate");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->stateCount(), 0);
  EXPECT_EQ(none->appearance, nullptr);
  PdfAnnot* gone = named("gonestate");
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->stateCount(), 2);
  EXPECT_EQ(gone->appearance, nullptr);
  // A single stream is the form whatever AS says.
  PdfAnnot* stream = named("stream");
  ASSERT_NE(stream, nullptr);
  EXPECT_NE(stream->appearance, nullptr);
  EXPECT_EQ(stream->stateCount(), 0);
}

TEST_F(AnnotLoad, ClassesBySubtype) {
  const struct {
    const char* name;
    int32_t type;
  } cases[] = {{"type-Widget", 20}, {"type-Square", 5},  {"type-Circle", 6}, {"type-3D", 25},
               {"type-RichMedia", 26}, {"type-text", 0}, {"type-Caret", 14}, {"type-Movie", 19}};
  for (const auto& c : cases) {
    PdfAnnot* a = named(c.name);
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_EQ(a->annotType(), c.type) << c.name;
    EXPECT_GT(a->annotObjNum(), 0) << c.name;
  }
  // A direct dictionary has reference (0, 0); a string Subtype, no Subtype
  // and a non-dictionary give null entries, kept in their places.
  PdfAnnot* direct = named("direct");
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(direct->refNum, 0);
  EXPECT_EQ(direct->refGen, 0);
  const int32_t n = page_->annotCount;
  ASSERT_GE(n, 3);
  EXPECT_EQ(page_->annots[n - 1], nullptr);
  EXPECT_EQ(page_->annots[n - 2], nullptr);
  EXPECT_EQ(page_->annots[n - 3], nullptr);
}

TEST_F(AnnotLoad, TextsBlendModeAndAccessors) {
  PdfAnnot* a = named("texts");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->getContents(), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->getContents()->bytes)), "c");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->getSubject()->bytes)), "s");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->getTitle()->bytes)), "t");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->modDate.bytes)), "D:2020");
  EXPECT_EQ(a->blendMode, 2);  // Multiply
  EXPECT_EQ(named("red")->blendMode, 1);
  EXPECT_EQ(a->pageRefNum, page_->objNum);
  // A Watermark answers no texts although it read Contents.
  PdfAnnot* w = named("watermark");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->getContents(), nullptr);
  EXPECT_EQ(w->contents.length, 5);
}

TEST_F(AnnotLoad, SquareMarginsMakeTheShapeBox) {
  FixedRect r;
  named("margins")->getRect(&r);
  EXPECT_EQ(r.x0, fixedFromInt(11));
  EXPECT_EQ(r.y0, fixedFromInt(22));
  EXPECT_EQ(r.x1, fixedFromInt(107));
  EXPECT_EQ(r.y1, fixedFromInt(216));
  named("nomargins")->getRect(&r);
  EXPECT_EQ(r.x0, fixedFromInt(10));
  EXPECT_EQ(r.y1, fixedFromInt(220));
}

TEST_F(AnnotLoad, ActionsOfLinksAndWidgets) {
  EXPECT_NE(static_cast<AnnotLink*>(named("dest"))->action, nullptr);
  EXPECT_EQ(static_cast<AnnotLink*>(named("bare"))->action, nullptr);
  // Without the form code a widget loads as the bare class; its action is
  // read by the form code's widget (tests/forms/widget_test.cpp).
  EXPECT_EQ(named("aad")->type, ANNOT_WIDGET);
  EXPECT_EQ(named("aau")->type, ANNOT_WIDGET);
}

TEST_F(AnnotLoad, PopupOpenParentAndLink) {
  AnnotPopup* p = static_cast<AnnotPopup*>(named("popup"));
  ASSERT_NE(p, nullptr);
  PdfAnnot* parent = named("parent");
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(p->open, 1);
  EXPECT_EQ(p->popupParentObjNum(), parent->annotObjNum());
  EXPECT_EQ(parent->popup, p);
  // "Open" given as an integer is no boolean; a Popup without Parent links
  // to nothing (not to the direct annotations, whose number is 0).
  AnnotPopup* q = static_cast<AnnotPopup*>(named("intopen"));
  EXPECT_EQ(q->open, 0);
  EXPECT_EQ(named("direct")->popup, nullptr);
}

TEST_F(AnnotLoad, ReloadReadsTheSameValues) {
  const char* names[] = {"paleblue", "off", "margins", "popup", "dest", "realflags"};
  for (const char* nm : names) {
    PdfAnnot* a = named(nm);
    ASSERT_NE(a, nullptr) << nm;
    const uint32_t color = a->colorWord;
    const int32_t flags = a->flags, states = a->stateCount();
    FixedRect before, after;
    a->getRect(&before);
    const bool hadForm = a->appearance != nullptr;
    a->reload();
    a->getRect(&after);
    EXPECT_EQ(a->colorWord, color) << nm;
    EXPECT_EQ(a->flags, flags) << nm;
    EXPECT_EQ(a->stateCount(), states) << nm;
    EXPECT_EQ(a->appearance != nullptr, hadForm) << nm;
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << nm;
  }
  EXPECT_NE(static_cast<AnnotLink*>(named("dest"))->action, nullptr);
}

}  // namespace
}  // namespace vex
