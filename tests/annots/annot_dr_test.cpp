// An appearance without Resources of its own draws with the default
// resources (DR) of the document's form, which the form classes hand out
// through FormServices::defaultResources: here a stand-in form whose DR
// holds the graphics state /Half (fill alpha 0.5). Fixture: page 3 of
// tests/fixtures/annots/edits.pdf (make_edits.py), a red square drawn
// through /Half: pink with the DR, and red where no form gives one.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "annot_test_engine.h"
#include "base/pdf_value.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"
#include "document/services/form_services.h"
#include "fixture_pages.h"
#include "page_oracle.h"
#include "test_support.h"

namespace vex {
namespace {

// A form that is only a DR dictionary << /ExtGState << /Half << /ca 0.5 >> >> >>.
class DrOnlyForms : public FormServices {
 public:
  bool available() const override { return true; }
  AcroForm* createForm(PdfDocument* doc, const PdfObject*, PdfObject*, int32_t, int32_t) override {
    doc_ = doc;
    return reinterpret_cast<AcroForm*>(&marker_);
  }
  // The document closes: its resources go with it.
  void deleteForm(AcroForm*) override { dr_.reset(); }
  void getFormRef(const AcroForm*, int32_t* objNum, int32_t* gen) override {
    *objNum = 1;  // taken as indirect: nothing is moved
    *gen = 0;
  }
  PdfResources* defaultResources(AcroForm* form) override {
    ++asked;
    if (form != reinterpret_cast<AcroForm*>(&marker_)) return nullptr;
    if (dr_ == nullptr) {
      PdfValue half, gstates, dr;
      PdfDict* h = setDictValue(half.get());
      dictSetReal(h, "ca", FIXED26_ONE / 2);
      dictSet(setDictValue(gstates.get()), "Half", half.get());
      dictSet(setDictValue(dr.get()), "ExtGState", gstates.get());
      dr_ = std::make_unique<PdfResources>();
      dr_->bind(doc_, dr.get());
      dr_->loadResources(doc_);
    }
    return dr_.get();
  }
  int asked = 0;

 private:
  int marker_ = 0;
  PdfDocument* doc_ = nullptr;
  std::unique_ptr<PdfResources> dr_;
};

// The pixel at the square's middle (user 150, 150 on a 400-unit page).
std::array<uint8_t, 3> middle(const EngineContext* engine) {
  rendertest::FixtureFile file;
  EXPECT_EQ(file.open(testsupport::fixturePath("annots/edits.pdf").c_str(), engine), 0);
  PdfPage* page = file.takePage(2);
  EXPECT_NE(page, nullptr);
  if (page == nullptr) return {0, 0, 0};
  rendertest::Pixels pixels;
  EXPECT_EQ(rendertest::renderOurs(page, 72, false, &pixels), 0);
  file.dropPage(page);
  const uint8_t* p = &pixels.data[(static_cast<size_t>(250) * pixels.width + 150) * pixels.channels];
  return {p[0], p[1], p[2]};
}

TEST(AnnotDefaultResources, AppearanceWithoutResourcesUsesTheFormsDr) {
  EngineContext plain;
  annottest::annotEngine(&plain);
  const auto red = middle(&plain);
  EXPECT_GT(red[0], 240);
  EXPECT_LT(red[1], 20);

  DrOnlyForms forms;
  EngineContext withForm;
  annottest::annotEngine(&withForm);
  withForm.services.install(&forms);
  const auto pink = middle(&withForm);
  EXPECT_GT(forms.asked, 0);
  EXPECT_GT(pink[0], 240);
  EXPECT_GT(pink[1], 100);
  EXPECT_LT(pink[1], 160);
}

}  // namespace
}  // namespace vex
