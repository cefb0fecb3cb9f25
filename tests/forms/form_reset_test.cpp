// Form reset through the ResetForm actions of push buttons on page 1 of a
// two-page form whose second page is never opened
// (tests/fixtures/forms/reset-two-pages.pdf, made by make_widgets.py):
// without Fields every field, with Fields only the listed ones, with the
// exclude flag all but the listed ones hold their DV afterwards, and the
// widgets of the unopened page get their appearances (new forms, AS);
// the fields left alone keep V and appearance. Plus the reset button and
// submit operations of the widget.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "base/pdf_value.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "fixture_pages.h"
#include "forms/annot_widget.h"
#include "forms_test_support.h"
#include "test_support.h"

using namespace vex;
using namespace vex::formtest;

namespace {

std::string nameText(const PdfObject* v) {
  if (v == nullptr) return "<absent>";
  if (v->kind == KIND_STRING) return std::string(reinterpret_cast<const char*>(v->bytes), v->length);
  if (v->kind == KIND_NAME) return std::string("/") + v->name;
  return valueText(v);
}

struct ResetRun {
  explicit ResetRun(const char* button) {
    if (file.open(testsupport::fixturePath("forms/reset-two-pages.pdf").c_str(), formsFontEngine()) != 0) return;
    form = file.model->getForm();
    page = file.takePage(0);
    if (page == nullptr || page->loadContent(nullptr) != 1) return;
    for (int32_t i = 0; i < page->annotCount; ++i) {
      auto* w = static_cast<AnnotWidget*>(page->annots[i]);
      if (w == nullptr || w->annotType() != ANNOT_WIDGET) continue;
      uint16_t name[64];
      std::string ascii;
      const int32_t n = w->getFieldName(name, 64);
      for (int32_t k = 0; k < n; ++k) ascii += static_cast<char>(name[k]);
      if (ascii == button) pressed = w;
    }
    // What page 2's widgets showed before.
    for (const char* f : {"t2", "t3"}) before[f] = apOf(f);
  }
  ~ResetRun() {
    if (page != nullptr) {
      page->unloadContent();
      file.dropPage(page);
    }
  }
  FormField* field(const char* name) {
    std::vector<uint16_t> units;
    for (const char* p = name; *p; ++p) units.push_back(static_cast<uint16_t>(*p));
    units.push_back(0);
    return form != nullptr ? form->findFieldByName(units.data()) : nullptr;
  }
  std::string entry(FormField* f, const char* key) {
    PdfValue v;
    file.doc()->getIndirectObject(v.get(), f->reference.objNum, f->reference.gen);
    return v->kind == KIND_DICT ? nameText(dictFind(v->dict, key)) : "<none>";
  }
  std::string apOf(const char* name) {
    FormField* f = field(name);
    return f != nullptr ? entry(f, "AP") : "";
  }

  rendertest::FixtureFile file;
  AcroForm* form = nullptr;
  PdfPage* page = nullptr;
  AnnotWidget* pressed = nullptr;
  std::map<std::string, std::string> before;
};

TEST(FormReset, ActionsResetExactlyTheSelectedFields) {
  if (formsFontEngine() == nullptr) GTEST_SKIP() << "DejaVu Sans is not installed";
  const std::map<std::string, std::string> defaults = {
      {"t1", "first"}, {"t2", "second"}, {"t3", "third"}, {"c2", "/Yes"}, {"r2", "/b"}, {"k2", "e3"}};
  const std::map<std::string, std::string> initial = {
      {"t1", "changed one"}, {"t2", "changed two"}, {"t3", "changed three"}, {"c2", "/Off"}, {"r2", "/a"}, {"k2", "e1"}};
  const struct {
    const char* button;
    std::set<std::string> reset;
  } cases[] = {
      {"all", {"t1", "t2", "t3", "c2", "r2", "k2"}},
      {"some", {"t2", "c2"}},
      {"allbut", {"t1", "t3", "c2", "r2", "k2"}},
  };
  for (const auto& c : cases) {
    ResetRun run(c.button);
    ASSERT_NE(run.pressed, nullptr) << c.button;
    EXPECT_TRUE(run.pressed->isResetButton());
    ASSERT_TRUE(run.pressed->performReset()) << c.button;
    for (const auto& [name, initialValue] : initial) {
      FormField* f = run.field(name.c_str());
      ASSERT_NE(f, nullptr) << name;
      const bool reset = c.reset.count(name) != 0;
      const std::string want = reset ? defaults.at(name) : initialValue;
      EXPECT_EQ(run.entry(f, "V"), want) << c.button << " " << name;
    }
    // Page 2 was never opened: its text widgets got new appearances only
    // when their field was reset.
    for (const char* t : {"t2", "t3"})
      EXPECT_EQ(run.apOf(t) != run.before[t], c.reset.count(t) != 0) << c.button << " " << t;
    // The radio group's kids show the DV state.
    FormField* r2 = run.field("r2");
    if (c.reset.count("r2") != 0) {
      ASSERT_EQ(r2->kids.size(), 3);
      EXPECT_EQ(run.entry(r2->kids[0].get(), "AS"), "/Off");
      EXPECT_EQ(run.entry(r2->kids[1].get(), "AS"), "/b");
    }
    // Page 2's widgets were loaded for the reset only: no field stays bound.
    EXPECT_EQ(run.field("t2")->widget, nullptr);
  }
}

TEST(FormReset, SubmitTargetAndBody) {
  FormDoc d({{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>"},
             {3, "<< /Fields [20 0 R 21 0 R 22 0 R 25 0 R] >>"},
             {25, "<< /FT /Tx /T (long) /V (" + std::string(600, 'x') + ") >>"},
             {20, "<< /FT /Tx /T (a) /V (1) >>"},
             {21, "<< /FT /Tx /T (b) /V (2) >>"},
             {22, "<< /FT /Btn /Ff 65536 /T (go) /Subtype /Widget /Rect [0 0 10 10] "
                  "/A << /S /SubmitForm /F << /F (http://host/x) >> >> >>"},
             {23, "<< /FT /Btn /Ff 65536 /T (mail) /Subtype /Widget /Rect [0 0 10 10] "
                  "/A << /S /SubmitForm /F (mailto:a@b) >> >>"},
             {24, "<< /FT /Btn /Ff 65536 /T (none) /Subtype /Widget /Rect [0 0 10 10] >>"}});
  auto go = loadWidget(d, 22);
  MemBlock<char> target;
  ASSERT_TRUE(go->getSubmitTarget(&target));
  EXPECT_STREQ(target.get(), "http://host/x");
  GrowArray<uint16_t> body;
  ASSERT_TRUE(go->getSubmitParams(&body));
  std::string text;
  for (int32_t i = 0; i + 1 < body.size(); ++i) text += static_cast<char>(body[i]);
  EXPECT_EQ(text, "a=1&b=2&long=" + std::string(600, 'x'));
  EXPECT_FALSE(go->isResetButton());
  EXPECT_FALSE(go->performReset());
  auto mail = loadWidget(d, 23);
  ASSERT_TRUE(mail->getSubmitParams(&body));
  text.clear();
  for (int32_t i = 0; i + 1 < body.size(); ++i) text += static_cast<char>(body[i]);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
  // A long body is handed over whole (no 511-unit buffer cuts it).
  EXPECT_NE(text.find(std::string(600, 'x') + "</long>"), std::string::npos) << text;
  auto none = loadWidget(d, 24);
  EXPECT_FALSE(none->getSubmitTarget(&target));
  EXPECT_FALSE(none->getSubmitParams(&body));
}

}  // namespace
