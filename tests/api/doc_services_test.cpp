// Document services: rotation and box changes that keep the page-size cache
// in step, the style bits of CID fonts, imports past the end with their
// size record, and the form object made without writing (the AcroForm
// made indirect, or created, at the first added field).
#include <gtest/gtest.h>

#include <cstring>

#include "api/doc_handle.h"
#include "document/copy/import_context.h"
#include "document/pages/pdf_page.h"
#include "document/services/font_services.h"
#include "handle_test_support.h"
#include "nav_test_support.h"
#include "pdf_builder.h"
#include "test_forms.h"

using namespace vex;

namespace {

TEST(DocServices, RotationAndBoxesRefreshSizeRecords) {
  navtest::BuiltDoc d({}, 4);  // pages 612 x 700 .. 703
  DocHandle* h = d.h;
  int32_t mw = 0, mh = 0;
  ASSERT_EQ(h->fillPageSizes(&mw, &mh), 4);
  EXPECT_EQ(mh, 70300);
  int32_t w = 0, ht = 0;
  ASSERT_EQ(h->setPageRotate(2, 90), 1);
  ASSERT_EQ(h->getCachedPageSize(2, &w, &ht), 1);
  EXPECT_EQ(w, 70200);
  EXPECT_EQ(ht, 61200);
  EXPECT_EQ(h->pageSizes.maxWidth, 0);
  EXPECT_EQ(h->pageSizes.maxHeight, 0);
  const Fixed26 zero = 0, shrink = fixedFromInt(-100);
  ASSERT_EQ(h->changePageRect(0, &zero, &zero, &shrink, &zero), 1);
  ASSERT_EQ(h->getCachedPageSize(0, &w, &ht), 1);
  EXPECT_EQ(w, 51200);
  EXPECT_EQ(h->setPageRotate(9, 90), 0);
}

struct StyleProbe : FontServices {
  PdfFontBase* newFontCID(PdfDocument*, const char* name, int32_t style) override {
    last = std::string(name) + " " + std::to_string(style);
    return nullptr;
  }
  PdfFontBase* newFontCIDVertical(PdfDocument*, const char* name, int32_t style) override {
    last = std::string(name) + " vertical " + std::to_string(style);
    return nullptr;
  }
  std::string last;
};

TEST(DocServices, CidFontStyleBits) {
  StyleProbe probe;
  EngineContext engine;
  engine.services.install(&probe);
  navtest::BuiltDoc d({}, 2, &engine);
  const std::pair<const char*, int32_t> cases[] = {{"Arial Bold", 3}, {"Arial BoldItalic", 3}, {"Arial", 0x11}};
  const char* expected[] = {"Arial Bold 2", "Arial BoldItalic 0", "Arial vertical 17"};
  for (int i = 0; i < 3; ++i) {
    d.h->newFontCID(cases[i].first, cases[i].second);
    EXPECT_EQ(probe.last, expected[i]);
  }
}

TEST(DocServices, ImportPastTheEndAppendsWithItsSize) {
  navtest::BuiltDoc source({}, 3);
  navtest::BuiltDoc dest({}, 2);
  int32_t mw = 0, mh = 0;
  ASSERT_EQ(dest.h->fillPageSizes(&mw, &mh), 2);
  ImportContext* ctx = dest.h->importStart(source.h);
  ASSERT_EQ(dest.h->importPage(ctx, 2, 50), 1);
  dest.h->importEnd(ctx);
  EXPECT_EQ(dest.h->getPageCount(), 3);
  int32_t w = 0, h = 0;
  ASSERT_EQ(dest.h->getCachedPageSize(2, &w, &h), 1);
  EXPECT_EQ(h, 70200);  // source page 3
  PdfPage* page = dest.h->getPage(2);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->mediaBox.y1, fixedFromInt(702));
  dest.h->releasePage(page);
  EXPECT_EQ(dest.h->importStart(nullptr), nullptr);
  EXPECT_EQ(dest.h->importPage(nullptr, 0, 0), 0);
}

TEST(DocServices, FormObjectIsMadeWithoutWritingAndTheFirstFieldMakesTheAcroForm) {
  TestFormsEngine forms;
  // No AcroForm: opening makes the form object and changes nothing; the
  // first added field makes a new AcroForm {Fields [...]} and the catalog
  // that refers to it.
  navtest::BuiltDoc none({{30, "<< /FT /Tx /T (a) >>"}}, 2, forms.engine());
  ASSERT_NE(none.h->form, nullptr);  // the catalog load asked for it
  EXPECT_EQ(dictFind(none.h->catalog.dict, "AcroForm"), nullptr);
  EXPECT_EQ(none.h->core.changed.size(), 0);
  FormServices* services = none.doc->services().forms();
  ASSERT_NE(services->addField(none.h->form, 30, 0), nullptr);
  const PdfObject* entry = dictFind(none.h->catalog.dict, "AcroForm");
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->kind, KIND_REF);
  PdfObject v;
  none.doc->getIndirectObject(&v, entry);
  ASSERT_EQ(v.kind, KIND_DICT);
  EXPECT_EQ(dictFind(v.dict, "Fields")->array->count, 1);
  clearValue(&v);
  // A direct AcroForm moves into an object of its own with the same entries.
  navtest::BuiltDoc direct({{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /NeedAppearances true >> >>"},
                            {30, "<< /FT /Tx /T (a) >>"}},
                           2, forms.engine());
  EXPECT_EQ(direct.h->core.changed.size(), 0);
  ASSERT_NE(services->addField(direct.h->form, 30, 0), nullptr);
  entry = dictFind(direct.h->catalog.dict, "AcroForm");
  ASSERT_EQ(entry->kind, KIND_REF);
  direct.doc->getIndirectObject(&v, entry);
  ASSERT_EQ(v.kind, KIND_DICT);
  EXPECT_NE(dictFind(v.dict, "NeedAppearances"), nullptr);
  clearValue(&v);
  int32_t num = 0, gen = 0;
  services->getFormRef(direct.h->form, &num, &gen);
  EXPECT_EQ(num, entry->objNum);
  PdfObject catalog;
  direct.doc->getIndirectObject(&catalog, 1, 0);
  EXPECT_EQ(dictFind(catalog.dict, "AcroForm")->kind, KIND_REF);
  clearValue(&catalog);
}

}  // namespace
