// Editing annotations (tests/fixtures/annots/edits.pdf, made by
// make_edits.py): every setter of an indirect annotation records the whole
// dictionary as a changed object and keeps the in-memory copy; a direct one
// refuses and records nothing; Locked refuses Rect and M; the flag rules of
// Hidden, Locked, ReadOnly and makeVisible; removed texts; the additional
// actions; the Popup's Open; export; the hidden link's tint.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "annot_test_page.h"
#include "annots/annot_classes.h"
#include "annots/annot_tint.h"
#include "base/pdf_value.h"
#include "document/file/pdf_document.h"
#include "document/navigation/action.h"
#include "document/pages/pdf_page.h"
#include "page_oracle.h"
#include "test_support.h"

namespace vex {
namespace {

ByteString bytesOf(const char* s) {
  ByteString b;
  EXPECT_TRUE(setByteString(&b, s, static_cast<int32_t>(std::strlen(s))));
  return b;
}

std::string textOf(const ByteString* b) {
  if (b == nullptr) return "<null>";
  return b->bytes != nullptr ? std::string(reinterpret_cast<const char*>(b->bytes), b->length) : "";
}

class AnnotEdits : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(page_.openPage("annots/edits.pdf", 0)); }
  PdfAnnot* named(const std::string& nm) { return page_.named(nm); }
  // The dictionary as the document now gives it (changed objects first).
  PdfValue dictOf(const PdfAnnot* a) {
    PdfValue v;
    page_.doc()->getIndirectObject(v.get(), a->refNum, a->refGen);
    EXPECT_EQ(v->kind, KIND_DICT);
    return v;
  }
  std::string stringEntry(const PdfAnnot* a, const char* key) {
    PdfValue d = dictOf(a);
    const PdfObject* v = d->kind == KIND_DICT ? dictFind(d->dict, key) : nullptr;
    if (v == nullptr) return "<none>";
    return v->kind == KIND_STRING ? std::string(reinterpret_cast<const char*>(v->bytes), v->length) : "<kind>";
  }
  int32_t changedCount() { return page_.doc()->changed.size(); }

  annottest::NamedAnnots page_;
};

TEST_F(AnnotEdits, TextSettersRecordTheDictionaryAndKeepTheCopy) {
  PdfAnnot* a = named("texts");
  ASSERT_NE(a, nullptr);
  ByteString v = bytesOf("new \xfe text");
  EXPECT_TRUE(a->setContents(&v));
  EXPECT_TRUE(a->setSubject(&v));
  EXPECT_TRUE(a->setTitle(&v));
  EXPECT_TRUE(a->setName(&v));
  ByteString date = bytesOf("D:20261217084500Z");
  EXPECT_TRUE(a->setModifyDate(&date));
  for (const char* key : {"Contents", "Subj", "T", "NM"}) EXPECT_EQ(stringEntry(a, key), "new \xfe text") << key;
  EXPECT_EQ(stringEntry(a, "M"), "D:20261217084500Z");
  EXPECT_EQ(textOf(a->getContents()), "new \xfe text");
  EXPECT_EQ(textOf(a->getSubject()), "new \xfe text");
  EXPECT_EQ(textOf(a->getTitle()), "new \xfe text");
  EXPECT_EQ(textOf(&a->name), "new \xfe text");
  EXPECT_EQ(textOf(&a->modDate), "D:20261217084500Z");
  // An empty text removes the key and empties the copy.
  ByteString empty;
  EXPECT_TRUE(a->setSubject(&empty));
  EXPECT_EQ(stringEntry(a, "Subj"), "<none>");
  EXPECT_EQ(a->subject.length, 0);
  // What was recorded is what a reload reads.
  a->reload();
  EXPECT_EQ(textOf(a->getContents()), "new \xfe text");
  EXPECT_EQ(a->subject.length, 0);
  clearByteString(&v);
  clearByteString(&date);
}

TEST_F(AnnotEdits, RectColourFlagsAndLinksAreRecorded) {
  PdfAnnot* a = named("texts");
  ASSERT_NE(a, nullptr);
  const FixedRect r = {fixedFromInt(10), fixedFromInt(20), fixedFromInt(110), fixedFromInt(70)};
  EXPECT_TRUE(a->setRect(r));
  const uint32_t c = 0x80FF8000u;
  a->setColor(&c);
  EXPECT_EQ(a->colorWord, c);
  EXPECT_TRUE(a->setReadOnly(true));
  EXPECT_TRUE(a->setLocked(true));
  EXPECT_TRUE(a->setPage(3, 0));
  EXPECT_TRUE(a->setPopupRef(9, 0));
  a->reload();
  EXPECT_EQ(a->rect.x0, r.x0);
  EXPECT_EQ(a->rect.y1, r.y1);
  // C as R/255, G/255, B/255 and CA 128/255 read back to the same bytes.
  EXPECT_EQ(a->colorWord, c);
  EXPECT_EQ(a->flags, 4 | 0x40 | 0x80);
  int32_t num = 0, gen = 0;
  a->getPopupRef(&num, &gen);
  EXPECT_EQ(num, 9);
  EXPECT_EQ(a->pageRefNum, 3);
  // Locked now: Rect and M are refused and stay; Hidden still writes F.
  EXPECT_FALSE(a->setRect({0, 0, fixedFromInt(5), fixedFromInt(5)}));
  ByteString date = bytesOf("D:2030");
  EXPECT_FALSE(a->setModifyDate(&date));
  clearByteString(&date);
  EXPECT_EQ(a->rect.x0, r.x0);
  EXPECT_TRUE(a->setHidden(true));
  a->reload();
  EXPECT_EQ(a->flags, 4 | 0x40 | 0x80 | 0x3);
  EXPECT_EQ(a->rect.x0, r.x0);
  EXPECT_EQ(textOf(&a->modDate), "D:20200101");
}

TEST_F(AnnotEdits, DirectAnnotationRefusesAndRecordsNothing) {
  PdfAnnot* a = named("direct");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->refNum, 0);
  const int32_t before = changedCount();
  ByteString v = bytesOf("x");
  EXPECT_FALSE(a->setContents(&v));
  EXPECT_FALSE(a->setSubject(&v));
  EXPECT_FALSE(a->setTitle(&v));
  EXPECT_FALSE(a->setName(&v));
  EXPECT_FALSE(a->setModifyDate(&v));
  EXPECT_FALSE(a->setRect({0, 0, fixedFromInt(1), fixedFromInt(1)}));
  EXPECT_FALSE(a->setPopupRef(5, 0));
  EXPECT_FALSE(a->makeVisible());
  const uint32_t c = 0xFF00FF00u;
  a->setColor(&c);
  EXPECT_EQ(a->colorWord, 0xFF000000u);
  EXPECT_EQ(textOf(a->getContents()), "direct");
  // Locked and ReadOnly change nothing at all; Hidden changes the flags only.
  EXPECT_FALSE(a->setLocked(true));
  EXPECT_FALSE(a->setReadOnly(true));
  EXPECT_EQ(a->flags, 0);
  EXPECT_FALSE(a->setHidden(true));
  EXPECT_EQ(a->flags, 3);
  EXPECT_FALSE(a->exportDict(nullptr));
  EXPECT_EQ(changedCount(), before);
  clearByteString(&v);
}

TEST_F(AnnotEdits, MakeVisibleClearsHidingFlagsAndCa) {
  PdfAnnot* a = named("hidden");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->flags, 0x23);
  EXPECT_EQ(a->colorWord >> 24, 128u);
  EXPECT_TRUE(a->makeVisible());
  EXPECT_EQ(a->flags, 0x4);
  // The kept colour keeps its alpha; the dictionary has no CA any more.
  EXPECT_EQ(a->colorWord >> 24, 128u);
  PdfValue d = dictOf(a);
  EXPECT_EQ(dictFind(d->dict, "CA"), nullptr);
  a->reload();
  EXPECT_EQ(a->flags, 0x4);
  EXPECT_EQ(a->colorWord >> 24, 255u);
}

TEST_F(AnnotEdits, AdditionalActionsGiveJavaScriptOnly) {
  PdfAnnot* a = named("actions");
  ASSERT_NE(a, nullptr);
  std::unique_ptr<Action> enter(a->getAdditionalAction(0));
  ASSERT_NE(enter, nullptr);
  EXPECT_EQ(enter->kind, ACTION_JAVASCRIPT);
  EXPECT_EQ(textOf(&static_cast<ActionJavaScript*>(enter.get())->script), "app.alert(1)");
  EXPECT_EQ(std::unique_ptr<Action>(a->getAdditionalAction(1)), nullptr);   // X is a URI action
  EXPECT_EQ(std::unique_ptr<Action>(a->getAdditionalAction(2)), nullptr);   // no D
  EXPECT_EQ(std::unique_ptr<Action>(a->getAdditionalAction(9)), nullptr);   // PI is there, 9 is refused
  EXPECT_EQ(std::unique_ptr<Action>(a->getAdditionalAction(-1)), nullptr);
}

TEST_F(AnnotEdits, PopupOpenAndTheClassesWithoutTexts) {
  auto* popup = static_cast<AnnotPopup*>(named("popup"));
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->type, ANNOT_POPUP);
  EXPECT_EQ(popup->open, 1);
  EXPECT_TRUE(popup->setOpen(false));
  popup->reload();
  EXPECT_EQ(popup->open, 0);
  EXPECT_NE(popup->parentRefNum, 0);
  // Popups and links answer nothing and are not exported; nothing is
  // written by their text setters.
  const int32_t before = changedCount();
  ByteString v = bytesOf("x");
  for (PdfAnnot* a : {static_cast<PdfAnnot*>(popup), named("link")}) {
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getContents(), nullptr);
    EXPECT_EQ(a->getSubject(), nullptr);
    EXPECT_EQ(a->getTitle(), nullptr);
    EXPECT_FALSE(a->setContents(&v));
    EXPECT_FALSE(a->setSubject(&v));
    EXPECT_FALSE(a->setTitle(&v));
    PdfDict out;
    EXPECT_FALSE(a->exportDict(&out));
    EXPECT_EQ(out.count, 0);
  }
  EXPECT_EQ(changedCount(), before);
  clearByteString(&v);
}

TEST_F(AnnotEdits, ExportDropsThePageBoundKeys) {
  PdfAnnot* a = named("texts");
  ASSERT_NE(a, nullptr);
  PdfDict out;
  ASSERT_TRUE(a->exportDict(&out));
  for (const char* gone : {"P", "AP", "AS", "Popup"}) EXPECT_EQ(dictFind(&out, gone), nullptr) << gone;
  for (const char* kept : {"Contents", "Subj", "T", "NM", "M", "C", "F", "Rect", "Subtype"})
    EXPECT_NE(dictFind(&out, kept), nullptr) << kept;
}

// The pages are 400 x 400: user point (x, y) is pixel (x, 400 - y) at 72 dpi.
TEST_F(AnnotEdits, AHiddenLinkIsNotTinted) {
  page_.closePage();
  const uint32_t saved = annotTintColor.exchange(ANNOT_TINT_DEFAULT);
  PdfPage* page = page_.file().takePage(0);
  ASSERT_NE(page, nullptr);
  rendertest::Pixels pixels;
  const int32_t result = rendertest::renderOurs(page, 72, false, &pixels);
  page_.file().dropPage(page);
  annotTintColor.store(saved);
  ASSERT_EQ(result, 0);
  auto at = [&](int32_t x, int32_t y) { return &pixels.data[(static_cast<size_t>(400 - y) * pixels.width + x) * pixels.channels]; };
  EXPECT_EQ(at(250, 225)[0], 255);  // the Hidden link with its action
  EXPECT_LT(at(250, 285)[0], 240);  // the visible one
}

}  // namespace
}  // namespace vex
