// The widget: binding to its field (shared with the form or its own), Q,
// MK rotation and colours, BS, DA text colour and size, the action, the
// read-only test, the field forwards, the setters (refusals and what they
// write), and the field unlinked when the form removes it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "annots/annot_classes.h"
#include "base/pdf_value.h"
#include "document/file/pdf_document.h"
#include "document/navigation/action.h"
#include "forms/annot_widget.h"
#include "forms/form_services_impl.h"
#include "forms_test_support.h"

using namespace vex;
using namespace vex::formtest;

namespace {

// Object 21 is named only by the Kids of object 20 and has no Parent of its own, yet it must end
// up on the form's FormField. Object 30 is absent from the form's Fields, so its widget gets a
// private field instead. fieldShared tells the two cases apart.
TEST(Widget, BindsToTheFormFieldOrItsOwn) {
  FormDoc d(withForm(
      {
          {20, "<< /FT /Tx /T (name) /Kids [21 0 R] >>"},
          {21, "<< /Subtype /Widget /Rect [0 0 100 20] >>"},
          {30, "<< /Subtype /Widget /FT /Btn /Ff 65536 /T (loose) /Rect [0 0 10 10] >>"},
      },
      "20 0 R"));
  auto shared = loadWidget(d, 21);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->fieldShared, 1);
  // The same object, not a copy: the form's topFields holds the field, and the widget and field
  // point at each other.
  EXPECT_EQ(shared->field, d.form()->topFields[0].get());
  EXPECT_EQ(shared->field->widget, shared.get());
  EXPECT_EQ(shared->getFieldType(), FIELD_KIND_TEXT);
  EXPECT_EQ(shared->widgetField(), shared->field);
  auto own = loadWidget(d, 30);
  ASSERT_NE(own->field, nullptr);
  EXPECT_EQ(own->fieldShared, 0);
  EXPECT_EQ(own->getFieldFlags(), 65536);
  uint16_t buf[16];
  // The count is of characters without a terminator, 5 for "loose". A null buffer yields 0, not
  // the length that would be needed.
  EXPECT_EQ(own->getFieldName(buf, 16), 5);
  EXPECT_EQ(own->getFieldName(nullptr, 16), 0);
  // Letting the widget go clears the shared field's link.
  FormField* f = shared->field;
  // The form keeps the field alive, so f can still be read once the widget is destroyed; a link
  // left in place would dangle.
  shared.reset();
  EXPECT_EQ(f->widget, nullptr);
}

TEST(Widget, RemovingTheFieldUnlinksItsWidget) {
  FormDoc d(withForm(
      {
          {20, "<< /FT /Tx /T (a) /Kids [21 0 R] >>"},
          {21, "<< /Parent 20 0 R /Subtype /Widget /Rect [0 0 100 20] >>"},
      },
      "20 0 R"));
  auto w = loadWidget(d, 21);
  ASSERT_NE(w->field, nullptr);
  // The widget outlives its field here, so removal has to reach through the field's link and clear
  // the widget's side as well.
  d.form()->removeField(d.form()->topFields[0].get());
  EXPECT_EQ(w->field, nullptr);
  EXPECT_EQ(w->fieldShared, 0);
  // The widget still draws, answers and goes away without touching it.
  EXPECT_EQ(w->getFieldType(), 0);
  EXPECT_EQ(w->isReadOnly(), 0);
  // Nothing is asserted after this call: it only has to return without following the cleared field
  // pointer.
  w->setTextSize(10 * FIXED26_ONE);
}

TEST(Widget, LoadReadsQRotationColoursBorderAndAction) {
  const struct {
    const char* body;
    // Q may be a real number and is rounded, so 1.6 gives 2.
    int32_t alignment;
    // R is rounded and then brought into 0 to 359: 450 gives 90, -90 gives 270 and 89.6 gives 90.
    int32_t rotation;
    // ARGB, where 0 means no colour. Components are clamped to 0..1, so [0.6 1.5 -0.2] becomes 99
    // FF 00, and an array of two numbers gives no colour. In the row with MK 40 0 R that
    // dictionary has no BG, so the one in the widget's own dictionary counts.
    uint32_t background;
    // CA goes into the alpha of the border alone: 0.6 * 255 = 153 = 0x99, while the background of
    // the same row stays at FF.
    uint32_t border;
    // A supplies the action, and so does the D entry of AA; an AA holding just U leaves it null.
    bool action;
  } cases[] = {
      {"/Q 2 /MK << /R 450 /BG [1] /BC [0 0 1] >> /CA 0.6", 2, 90, 0xFFFFFFFFu, 0x990000FFu, false},
      {"/Q 1.6 /MK << /R -90 /BG [0.6 1.5 -0.2] >>", 2, 270, 0xFF99FF00u, 0, false},
      {"/MK << /R 89.6 /BG [1 0] /BC [0 1 0 0] >>", 0, 90, 0, 0xFF000000u, false},
      {"/MK 40 0 R /BG [0 1 0]", 0, 180, 0xFF00FF00u, 0xFFFF0000u, false},
      {"/A << /S /URI /URI (http://x) >> /AA << /D << /S /Named /N /NextPage >> >>", 0, 0, 0, 0, true},
      {"/AA << /D << /S /URI /URI (http://x) >> >>", 0, 0, 0, 0, true},
      {"/AA << /U << /S /URI /URI (http://x) >> >>", 0, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    FormDoc d(withForm({{20, std::string("<< /FT /Tx /T (t) /Subtype /Widget /Rect [0 0 100 20] ") + c.body + " >>"},
                        {40, "<< /R 180 /BC [1 0 0] >>"}},
                       "20 0 R"));
    auto w = loadWidget(d, 20);
    SCOPED_TRACE(c.body);
    EXPECT_EQ(w->alignment, c.alignment);
    EXPECT_EQ(w->rotation, c.rotation);
    EXPECT_EQ(w->backgroundColor, c.background);
    // The four-component BC row, expected as 0xFF000000, is compared by alpha only, which leaves
    // its converted RGB value open. In the other rows the mask keeps all 32 bits, so an expected 0
    // really demands 0.
    EXPECT_EQ(w->borderColor & (c.border == 0xFF000000u ? 0xFF000000u : 0xFFFFFFFFu), c.border);
    EXPECT_EQ(w->action != nullptr, c.action);
  }
}

TEST(Widget, TextSizeAndColourFromDA) {
  const struct {
    const char* extra;
    Fixed26 size;
    uint32_t color;
  } cases[] = {
      {"", 16 * FIXED26_ONE, 0},                                       // Rect height 20 - 4
      {"/MK << /R 90 >>", 16 * FIXED26_ONE, 0},                         // a quarter turn: still the height
      {"/MK << /R 45 >>", 96 * FIXED26_ONE, 0},                         // else the width 100 - 4
      {"/DA (/Helv 0 Tf 0 0 1 rg)", 12 * FIXED26_ONE, 0xFF0000FFu},     // size 0: 12
      {"/DA (/Nowhere 9 Tf 1 0 0 rg)", 9 * FIXED26_ONE, 0xFFFF0000u},  // the font need not exist
  };
  for (const auto& c : cases) {
    FormDoc d(withForm({{20, std::string("<< /FT /Tx /T (t) /Subtype /Widget /Rect [0 0 100 20] ") + c.extra + " >>"}},
                       "20 0 R"));
    auto w = loadWidget(d, 20);
    SCOPED_TRACE(c.extra);
    EXPECT_EQ(w->textSize, c.size);
    // A 0 in the table means the colour is not checked in that row, not that it must be 0.
    if (c.color != 0) {
      EXPECT_EQ(w->textColor, c.color);
    }
  }
}

TEST(Widget, ReadOnlyTestsTheField) {
  // 32769 is 32768 + 1, and the low bit is ReadOnly. Object 21 has no Ff, so its answer can come
  // only from the parent.
  FormDoc d(withForm(
      {
          {20, "<< /FT /Btn /Ff 32769 /T (radios) /Kids [21 0 R] >>"},
          {21, "<< /Parent 20 0 R /Subtype /Widget /Rect [0 0 10 10] >>"},
          {30, "<< /FT /Tx /Ff 1 /T (ro) /Subtype /Widget /Rect [0 0 10 10] >>"},
          {40, "<< /FT /Btn /T (push) /Ff 65536 /Subtype /Widget /Rect [0 0 10 10] >>"},
      },
      "20 0 R 30 0 R 40 0 R"));
  EXPECT_NE(loadWidget(d, 21)->isReadOnly(), 0);  // from the radio parent
  EXPECT_NE(loadWidget(d, 30)->isReadOnly(), 0);
  auto push = loadWidget(d, 40);
  EXPECT_EQ(push->isReadOnly(), 0);
  // The setter writes two entries: Ff gains bit 1 (65536 + 1 = 65537) and the annotation's F gets
  // 0x40, which is 64.
  push->setReadOnly(true);
  EXPECT_NE(push->isReadOnly(), 0);
  EXPECT_EQ(entryText(d.built.doc, 40, "Ff"), "65537");
  EXPECT_EQ(entryText(d.built.doc, 40, "F"), "64");
  // A widget without a field: the ReadOnly bit 0x40 of F, the one its
  // setter writes (0x200 is NoExport's place in Ff, not a widget flag).
  AnnotWidget bare;
  bare.flags = 0x200;
  EXPECT_EQ(bare.isReadOnly(), 0);
  bare.flags = 0x40;
  EXPECT_NE(bare.isReadOnly(), 0);
}

TEST(Widget, SettersRefuseWithoutFieldOrChange) {
  FormDoc d(withForm({{20, "<< /FT /Tx /T (t) /Subtype /Widget /Rect [0 0 100 20] /BS << /W 1 >> >>"}}, "20 0 R"));
  auto w = loadWidget(d, 20);
  const std::string before = entryText(d.built.doc, 20, "BS");
  w->setStrokeWidth(FIXED26_ONE);  // the current width: nothing
  EXPECT_EQ(entryText(d.built.doc, 20, "BS"), before);
  w->setTextAlign(7);  // becomes 0, the current alignment: nothing
  EXPECT_EQ(entryText(d.built.doc, 20, "Q"), "<absent>");
  w->setTextAlign(2);
  EXPECT_EQ(entryText(d.built.doc, 20, "Q"), "2");
  // An empty dash leaves the border solid and must not put a D entry into BS.
  w->setStrokeDash(nullptr, 0);
  EXPECT_EQ(w->border.style, BORDER_SOLID);
  EXPECT_EQ(entryText(d.built.doc, 20, "BS").find("/D"), std::string::npos);
  const float dash[2] = {2.5f, 1.0f};
  w->setStrokeDash(dash, 2);
  EXPECT_EQ(w->border.style, BORDER_DASHED);
  ASSERT_EQ(w->border.dash.size(), 2);
  // 2.5 in fixed point is 5/2 of FIXED26_ONE; the value is exact in binary, so plain equality
  // holds.
  EXPECT_EQ(w->border.dash[0], 5 * FIXED26_ONE / 2);
  // Size 0 does not replace the current size, which came from the Rect height: 20 - 4 = 16.
  w->setTextSize(0);
  EXPECT_EQ(w->textSize, 16 * FIXED26_ONE);
  AnnotWidget bare;
  // With no field behind the widget, the colour setters return 0 and getFieldScript returns null.
  EXPECT_EQ(bare.setStrokeColor(0xFF00FF00u), 0);
  EXPECT_EQ(bare.setFillColor(0xFF00FF00u), 0);
  EXPECT_EQ(bare.setTextColor(0xFF00FF00u), 0);
  EXPECT_EQ(bare.getFieldScript(0), nullptr);
}

TEST(Widget, MKColoursWrittenIntoDictAndMK) {
  // MK is a reference here, so a write has to land in object 40 and not in a new MK inside object
  // 20.
  FormDoc d(withForm({{20, "<< /FT /Tx /T (t) /Subtype /Widget /Rect [0 0 100 20] /MK 40 0 R >>"},
                      {40, "<< /BG [0 0 1] >>"}},
                     "20 0 R"));
  auto w = loadWidget(d, 20);
  PdfValue dict;
  d.built.doc->getIndirectObject(dict.get(), 20, 0);
  // The colour goes to both places, the dictionary passed in and MK, replacing the old [0 0 1].
  // Alpha is not written: 0xFFFF0000 becomes [1 0 0].
  w->writeMKColor("BG", 0xFFFF0000u, dict->dict);
  EXPECT_EQ(valueText(dictFind(dict->dict, "BG")), "[1 0 0]");
  EXPECT_EQ(entryText(d.built.doc, 40, "BG"), "[1 0 0]");
  // Removal has to clear both copies, since loading falls back to the widget's own BG when MK has
  // none.
  w->removeMKColor("BG", dict->dict);
  EXPECT_EQ(dictFind(dict->dict, "BG"), nullptr);
  EXPECT_EQ(entryText(d.built.doc, 40, "BG"), "<absent>");
}

TEST(Widget, FieldScriptThroughTheWidget) {
  FormDoc d(withForm({{20, "<< /FT /Tx /T (t) /Subtype /Widget /Rect [0 0 100 20] "
                           "/AA << /K << /S /JavaScript /JS (1) >> >> >>"}},
                     "20 0 R"));
  auto w = loadWidget(d, 20);
  // The caller owns the returned Action, hence the unique_ptr. Index 0 finds the K script; index 1
  // has no entry in this AA and gives null.
  std::unique_ptr<Action> k(w->getFieldScript(0));
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->kind, ACTION_JAVASCRIPT);
  EXPECT_EQ(std::unique_ptr<Action>(w->getFieldScript(1)), nullptr);
}

TEST(Widget, FormServicesMakeWidgetsAndLeaveTheRest) {
  FormDoc d(withForm({{20, "<< /Subtype /Widget /Rect [0 0 1 1] >>"}, {21, "<< /Subtype /Square /Rect [0 0 1 1] >>"}},
                     "20 0 R"));
  PdfValue ref;
  setRefValue(ref.get(), 21, 0);
  // The service is handed a reference, not a dictionary, and also builds annotations that are not
  // widgets; the caller owns the result.
  std::unique_ptr<PdfAnnotBase> square(formAnnotServiceImpl()->createAnnot(d.built.doc, d.form(), ref.get()));
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->annotType(), ANNOT_SQUARE);
  EXPECT_EQ(square->widgetField(), nullptr);
  // Object 20 has neither FT nor T, and a widget is still made from its Subtype.
  auto w = loadWidget(d, 20);
  EXPECT_EQ(w->annotType(), ANNOT_WIDGET);
  EXPECT_EQ(w->getSubject(), nullptr);
  PdfDict out;
  // A widget declines to be exported as an annotation dictionary, which it reports by returning
  // false.
  EXPECT_FALSE(w->exportDict(&out));
}

}  // namespace
