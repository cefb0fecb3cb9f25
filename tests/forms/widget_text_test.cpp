// Text field appearances (a program of its own: it registers DejaVu Sans as
// the annotation font): the DA text, the placement of the four rotations on
// one line and in multi-line fields (one table of exact cm operators), comb
// cells, password masking (also in comb fields, and the password kept out
// of the file), MaxLen cutting V as the appearance, the unchanged value
// refused, the border's graphics state, the background, the old
// appearance kept when no font can be had, and a negative DA size (the text
// turned half a turn out of the field, as pdftoppm and mutool draw it).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "annots/annot_tint.h"
#include "base/pdf_value.h"
#include "base/utf.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_page.h"
#include "forms/annot_widget.h"
#include "render/device/state_probe_device.h"
#include "fixture_pages.h"
#include "forms_test_support.h"
#include "page_oracle.h"
#include "test_support.h"

using namespace vex;
using namespace vex::formtest;
using namespace vex::testsupport;

namespace {

std::map<int, std::string> oneField(const std::string& field) {
  return {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>"},
          {3, "<< /Fields [20 0 R] /DA (/Helv 0 Tf 0 g) >>"},
          {20, field}};
}

// An entry as PDF text; a string entry as its bytes in parentheses.
std::string entryOf(PdfDocument* doc, int num, const char* key) {
  PdfValue v;
  doc->getIndirectObject(v.get(), num, 0);
  if (v->kind != KIND_DICT) return "<none>";
  const PdfObject* e = dictFind(v->dict, key);
  if (e == nullptr) return "<absent>";
  if (e->kind == KIND_STRING) return "(" + std::string(reinterpret_cast<const char*>(e->bytes), e->length) + ")";
  return valueText(e);
}

OwnedBytes text(const char* utf8) {
  std::vector<uint16_t> units(std::strlen(utf8) + 1);
  utf8ToUtf16(utf8, units.data(), static_cast<int32_t>(std::strlen(utf8)));
  OwnedBytes out;
  utf16ToPdfString(&out, units.data(), true);
  return out;
}

class WidgetText : public ::testing::Test {
 protected:
  void SetUp() override {
    if (formsFontEngine() == nullptr) GTEST_SKIP() << "DejaVu Sans is not installed";
  }
  // A field of its own (field and widget in one dictionary) with the value
  // set through the widget; the appearance text.
  std::string appearanceFor(const std::string& entries, const char* value, std::unique_ptr<FormDoc>* keep = nullptr) {
    auto d = std::make_unique<FormDoc>(
        oneField("<< /FT /Tx /T (t) /Subtype /Widget /Rect [0 0 100 20] /DA (/Helv 10 Tf 0 g) " + entries + " >>"),
        1, formsFontEngine());
    auto w = loadWidget(*d, 20);
    if (w == nullptr) return "<no widget>";
    const OwnedBytes v = text(value);
    if (w->setEditText(&v, nullptr, 0) != 1) return "<not written>";
    const std::string out = appearanceText(d->built.doc, w.get());
    if (keep != nullptr) *keep = std::move(d);
    return out;
  }
};

TEST_F(WidgetText, PlacementOfTheFourRotations) {
  // W 100, H 20, size 10: one line measures -10 high.
  const struct {
    const char* entries;
    const char* cm;
  } cases[] = {
      {"", "1.000000 0.000000 0.000000 1.000000 2.000000 6.500000 cm\r\n"},
      {"/MK << /R 90 >>", "-0.000000 1.000000 -1.000000 -0.000000 53.500000 2.000000 cm\r\n"},
      {"/MK << /R 180 >>", "-1.000000 -0.000000 0.000000 -1.000000 98.000000 13.500000 cm\r\n"},
      {"/MK << /R 270 >>", "0.000000 -1.000000 1.000000 0.000000 53.500000 18.000000 cm\r\n"},
      {"/MK << /R -450 >>", "0.000000 -1.000000 1.000000 0.000000 53.500000 18.000000 cm\r\n"},
      {"/Ff 4096", "1.000000 0.000000 0.000000 1.000000 2.000000 9.500000 cm\r\n"},
      {"/Ff 4096 /MK << /R 90 >>", "-0.000000 1.000000 -1.000000 -0.000000 3.500000 2.000000 cm\r\n"},
      {"/Ff 4096 /MK << /R 180 >>", "-1.000000 -0.000000 0.000000 -1.000000 98.000000 10.500000 cm\r\n"},
      {"/Ff 4096 /MK << /R 270 >>", "0.000000 -1.000000 1.000000 0.000000 89.500000 18.000000 cm\r\n"},
  };
  for (const auto& c : cases) {
    const std::string ap = appearanceFor(c.entries, "Hello");
    EXPECT_NE(ap.find(c.cm), std::string::npos) << c.entries << "\n" << ap;
    EXPECT_NE(ap.find("BT\r\n0.000000 0.000000 0.000000 rg /VXF001 10.000000 Tf\r\n/VXF001 10.000000 Tf\r\n"),
              std::string::npos)
        << c.entries << "\n" << ap;
    EXPECT_EQ(ap.rfind("/Tx BMC\r\nq\r\n", 0), 0u) << ap;
  }
}

TEST_F(WidgetText, DefaultAppearanceTextAndWrittenEntries) {
  std::unique_ptr<FormDoc> d;
  (void)appearanceFor("/DA (0 0 1 rg /Helv 12 Tf)", "x", &d);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(entryOf(d->built.doc, 20, "DA"), "(0.000000 0.000000 1.000000 rg /VXF001 12.000000 Tf)");
  // The appearance is the widget's only normal appearance, named by AP N.
  const std::string ap = entryOf(d->built.doc, 20, "AP");
  EXPECT_EQ(ap.rfind("<</N ", 0), 0u) << ap;
  // The form's default resources name the font.
  EXPECT_NE(entryOf(d->built.doc, 3, "DR"), "<absent>");
}

TEST_F(WidgetText, CombCellsAndPasswordMasking) {
  // Comb: one character per cell of Rect width / MaxLen, even in a
  // password field (there masked like any password).
  const std::string comb = appearanceFor("/Ff 16777216 /MaxLen 5", "abc");
  size_t cells = 0;
  for (size_t at = comb.find("20.000000 0.000000 Td\r\n"); at != std::string::npos;
       at = comb.find("20.000000 0.000000 Td\r\n", at + 1))
    ++cells;
  EXPECT_EQ(cells, 3u) << comb;
  EXPECT_EQ(appearanceFor("/Ff 16785408 /MaxLen 5", "abc"), appearanceFor("/Ff 16777216 /MaxLen 5", "***"));
  EXPECT_NE(appearanceFor("/Ff 16785408 /MaxLen 5", "abc"), comb);
  // Password: one '*' per character; the password stays out of the file.
  std::unique_ptr<FormDoc> d;
  const std::string masked = appearanceFor("/Ff 8192 /V (old)", "secret", &d);
  EXPECT_EQ(masked, appearanceFor("", "******"));
  EXPECT_EQ(entryOf(d->built.doc, 20, "V"), "<absent>");
}

TEST_F(WidgetText, MaxLenCutsValueAndAppearance) {
  std::unique_ptr<FormDoc> d;
  const std::string cut = appearanceFor("/MaxLen 4", "abcdef", &d);
  EXPECT_EQ(cut, appearanceFor("", "abcd"));
  EXPECT_EQ(entryOf(d->built.doc, 20, "V"), std::string("(\xFE\xFF\0a\0b\0c\0d)", 12));
}

TEST_F(WidgetText, LineBreaksOnOneLineAndUnchangedValues) {
  EXPECT_EQ(appearanceFor("", "a\nb"), appearanceFor("", "a b"));
  EXPECT_NE(appearanceFor("/Ff 4096", "a\nb"), appearanceFor("/Ff 4096", "a b"));
  FormDoc d(oneField("<< /FT /Tx /T (t) /Subtype /Widget /Rect [0 0 100 20] >>"), 1, formsFontEngine());
  auto w = loadWidget(d, 20);
  const OwnedBytes v = text("same");
  EXPECT_EQ(w->setEditText(&v, nullptr, 0), 1);
  EXPECT_EQ(w->setEditText(&v, nullptr, 0), 0);
  EXPECT_EQ(w->setEditText(&v, nullptr, 1), 1);
}

TEST_F(WidgetText, BorderStateAndBackground) {
  FormDoc d(oneField("<< /FT /Tx /T (t) /Subtype /Widget /Rect [0 0 100 20] /MK << /BC [1 0 0] >> /CA 0.5 >>"), 1,
            formsFontEngine());
  auto w = loadWidget(d, 20);
  const OwnedBytes v = text("v");
  ASSERT_EQ(w->setEditText(&v, nullptr, 0), 1);
  std::string ap = appearanceText(d.built.doc, w.get());
  EXPECT_NE(ap.find("q\r\n1.000000 0.000000 0.000000 RG\r\n1.000000 w\r\n/gs00 gs\r\n"), std::string::npos) << ap;
  // An opaque solid border has no state; a background with alpha 0 is not
  // drawn, and BG is not written for it.
  w->borderColor = 0xFF0000FFu;
  EXPECT_EQ(w->setFillColor(0x00FF0000u), 1);
  ap = appearanceText(d.built.doc, w.get());
  EXPECT_EQ(ap.find(" gs\r\n"), std::string::npos) << ap;
  EXPECT_EQ(ap.find(" rg\r\n0.000000 0.000000 100.000000 20.000000 re"), std::string::npos) << ap;
  EXPECT_EQ(ap.find("1.000000 0.000000 0.000000 rg"), std::string::npos) << ap;
  EXPECT_EQ(entryOf(d.built.doc, 20, "BG"), "<absent>");
  EXPECT_EQ(w->setFillColor(0xFF00FF00u), 1);
  ap = appearanceText(d.built.doc, w.get());
  EXPECT_NE(ap.find("q\r\n0.000000 1.000000 0.000000 rg\r\n"), std::string::npos) << ap;
}

TEST_F(WidgetText, DrawingFillsAnEmptyAppearanceOncePerValue) {
  FormDoc d(oneField("<< /FT /Tx /T (t) /Subtype /Widget /Rect [0 0 100 20] /V (shown) >>"), 1, formsFontEngine());
  auto w = loadWidget(d, 20);
  EXPECT_EQ(w->appearance, nullptr);
  // A device that shows no text: every draw would find the appearance
  // without text.
  StateProbeDevice device;
  FixedRect r = w->rect;
  w->draw(&device, MATRIX_IDENTITY, r);
  ASSERT_NE(w->appearance, nullptr);
  const int32_t objects = d.built.doc->takeNewObjectNumber();
  w->draw(&device, MATRIX_IDENTITY, r);
  w->draw(&device, MATRIX_IDENTITY, r);
  // No object was made by the later draws.
  EXPECT_EQ(d.built.doc->takeNewObjectNumber(), objects + 1);
}

TEST_F(WidgetText, NegativeSizeTurnsTheTextOutOfTheField) {
  // The size stays negative where the text is set and in the DA written
  // back; the baseline lies as far from the top (20 - 6.5) as an upright
  // line's from the bottom, and a centred line keeps its place.
  const struct {
    const char* entries;
    const char* expected;
  } cases[] = {
      {"/DA (/Helv -10 Tf 0 g)", "1.000000 0.000000 0.000000 1.000000 2.000000 13.500000 cm\r\n"},
      {"/DA (/Helv -10 Tf 0 g)", "/VXF001 -10.000000 Tf\r\n"},
      {"/DA (/Helv -10 Tf 0 g) /MK << /R 90 >>", "-0.000000 1.000000 -1.000000 -0.000000 46.500000 2.000000 cm\r\n"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<FormDoc> d;
    const std::string ap = appearanceFor(c.entries, "Hello", &d);
    EXPECT_NE(ap.find(c.expected), std::string::npos) << c.entries << "\n" << ap;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(entryOf(d->built.doc, 20, "DA"), "(0.000000 0.000000 0.000000 rg /VXF001 -10.000000 Tf)");
  }
  const std::string centred = appearanceFor("/DA (/Helv -10 Tf 0 g) /Q 1", "Hello");
  const std::string upright = appearanceFor("/DA (/Helv 10 Tf 0 g) /Q 1", "Hello");
  const size_t at = upright.find(" Td\r\n");
  ASSERT_NE(at, std::string::npos);
  const std::string move = upright.substr(upright.rfind('\n', at) + 1, at - upright.rfind('\n', at) + 4);
  EXPECT_NE(centred.find(move), std::string::npos) << move << "\n" << centred;

  // The page (page_faults.pdf page 3: DA /Helv -20 Tf in a 40 pt high field,
  // NeedAppearances) as both references draw it: the text out of sight.
  if (!haveTool("pdftoppm") || !haveTool("mutool")) GTEST_SKIP() << "no oracles";
  const std::string pdf = fixturePath("render/classes/page_faults.pdf");
  rendertest::FixtureFile file;
  ASSERT_EQ(file.open(pdf.c_str(), formsFontEngine()), OPEN_OK);
  PdfPage* page = file.takePage(2);
  ASSERT_NE(page, nullptr);
  rendertest::Pixels ours, pp, mu;
  // Fields drawn without the viewer's tint, as the references draw them.
  const uint32_t tint = annotTintColor.exchange(0);
  EXPECT_EQ(0, rendertest::renderOurs(page, 72, false, &ours));
  annotTintColor.store(tint);
  file.dropPage(page);
  ASSERT_TRUE(rendertest::renderPdftoppm(pdf, 3, 72, false, &pp));
  ASSERT_TRUE(rendertest::renderMutool(pdf, 3, 72, false, &mu));
  const rendertest::Agreement g = rendertest::compare(ours, pp, mu);
  EXPECT_TRUE(g.sizesMatch);
  EXPECT_LT(g.mean, 1.0);
  EXPECT_GE(g.within, 0.999);
}

}  // namespace
