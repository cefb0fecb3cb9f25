// Check boxes and radio buttons: switching writes AS and V (one table of
// states), "N" without an on state changes nothing, the check status of V
// "No", a radio group keeps one button on, a check-box group holds one value
// on its field, the check mark in an empty on appearance (exact content, and
// none in a box below 9 x 9), and the repair of identical On and Off
// appearances at load.
#include <gtest/gtest.h>

#include <string>

#include "base/pdf_value.h"
#include "document/file/pdf_document.h"
#include "forms/annot_widget.h"
#include "forms_test_support.h"

using namespace vex;
using namespace vex::formtest;

namespace {


std::map<int, std::string> form(std::map<int, std::string> objects, const std::string& fields) {
  objects[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>";
  objects[3] = "<< /Fields [" + fields + "] >>";
  objects[90] = "<< /Type /XObject /Subtype /Form /BBox [0 0 12 12] /Length 0 >>\nstream\n\nendstream";
  return objects;
}

TEST(CheckRadio, CheckBoxStates) {
  const struct {
    const char* n;  // the N dictionary
    bool on;
    const char* as;
    const char* v;
  } cases[] = {
      {"<< /Off 90 0 R /Yes 90 0 R >>", true, "/Yes", "/Yes"},
      {"<< /Off 90 0 R /Yes 90 0 R >>", false, "/Off", "/Off"},
      {"<< /0 90 0 R /Off 90 0 R >>", true, "/0", "/0"},
      {"<< /Off 90 0 R >>", true, "<absent>", "<absent>"},  // no on state: nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.n) + (c.on ? " on" : " off"));
    FormDoc d(form({{20, std::string("<< /FT /Btn /T (c) /Subtype /Widget /Rect [0 0 12 12] /AP << /N ") + c.n +
                             " >> >>"}},
                   "20 0 R"));
    auto w = loadWidget(d, 20);
    w->setCheckValue(c.on);
    EXPECT_EQ(entryText(d.built.doc, 20, "AS"), c.as);
    EXPECT_EQ(entryText(d.built.doc, 20, "V"), c.v);
    EXPECT_EQ(w->getCheckStatus(), std::string(c.v) != "/Off" && std::string(c.v) != "<absent>" ? 1 : 0);
  }
}

TEST(CheckRadio, CheckStatusOfNo) {
  const struct {
    const char* v;
    const char* n;
    int32_t status;
  } cases[] = {
      {"/No", "<< /No 90 0 R /Off 90 0 R >>", 1},
      {"/No", "<< /Off 90 0 R /Yes 90 0 R >>", 0},
      {"/Off", "<< /Off 90 0 R /Yes 90 0 R >>", 0},
      {"/Yes", "<< /Off 90 0 R /Yes 90 0 R >>", 1},
  };
  for (const auto& c : cases) {
    FormDoc d(form({{20, std::string("<< /FT /Btn /T (c) /Subtype /Widget /Rect [0 0 12 12] /V ") + c.v +
                             " /AP << /N " + c.n + " >> >>"}},
                   "20 0 R"));
    EXPECT_EQ(loadWidget(d, 20)->getCheckStatus(), c.status) << c.v << " " << c.n;
  }
}

TEST(CheckRadio, RadioGroupKeepsOneOn) {
  FormDoc d(form({{20, "<< /FT /Btn /Ff 49152 /T (r) /V /a /Kids [21 0 R 22 0 R 23 0 R] >>"},
                  {21, "<< /Parent 20 0 R /Subtype /Widget /Rect [0 0 12 12] /AS /a /AP << /N << /a 90 0 R /Off 90 0 R >> >> >>"},
                  {22, "<< /Parent 20 0 R /Subtype /Widget /Rect [20 0 32 12] /AS /Off /AP << /N << /b 90 0 R /Off 90 0 R >> >> >>"},
                  {23, "<< /Parent 20 0 R /Subtype /Widget /Rect [40 0 52 12] /AS /Off /AP << /N << /c 90 0 R /Off 90 0 R >> >> >>"}},
                 "20 0 R"));
  auto a = loadWidget(d, 21), b = loadWidget(d, 22), c = loadWidget(d, 23);
  ASSERT_EQ(b->setRadio(), 1);
  EXPECT_EQ(entryText(d.built.doc, 21, "AS"), "/Off");
  EXPECT_EQ(entryText(d.built.doc, 22, "AS"), "/b");
  EXPECT_EQ(entryText(d.built.doc, 23, "AS"), "/Off");
  EXPECT_EQ(entryText(d.built.doc, 20, "V"), "/b");
  EXPECT_NE(b->field->parent->isRadioOn(b.get()), 0);
  EXPECT_EQ(b->field->parent->isRadioOn(a.get()), 0);
  // Back to a: one on again.
  ASSERT_EQ(a->setRadio(), 1);
  EXPECT_EQ(entryText(d.built.doc, 21, "AS"), "/a");
  EXPECT_EQ(entryText(d.built.doc, 22, "AS"), "/Off");
  EXPECT_EQ(entryText(d.built.doc, 20, "V"), "/a");
  // A button shows a state it has, else Off.
  c->setAppearanceState("c");
  EXPECT_EQ(entryText(d.built.doc, 23, "AS"), "/c");
  c->setAppearanceState("zz");
  EXPECT_EQ(entryText(d.built.doc, 23, "AS"), "/Off");
  EXPECT_EQ(c->appearance, nullptr);
}

// A check box whose unnamed kids are its widgets (no Opt): V is the
// field's, and a widget is on where V names its on state.
TEST(CheckRadio, CheckBoxGroupHoldsOneValue) {
  FormDoc d(form({{20, "<< /FT /Btn /T (g) /DV /C /Kids [21 0 R 22 0 R 23 0 R] >>"},
                  {21, "<< /Parent 20 0 R /Subtype /Widget /Rect [0 0 12 12] /AS /Off /AP << /N << /A 90 0 R /Off 90 0 R >> >> >>"},
                  {22, "<< /Parent 20 0 R /Subtype /Widget /Rect [20 0 32 12] /AS /Off /AP << /N << /B 90 0 R /Off 90 0 R >> >> >>"},
                  {23, "<< /Parent 20 0 R /Subtype /Widget /Rect [40 0 52 12] /AS /Off /AP << /N << /C 90 0 R /Off 90 0 R >> >> >>"}},
                 "20 0 R"));
  auto a = loadWidget(d, 21), b = loadWidget(d, 22), c = loadWidget(d, 23);
  const auto states = [&] {
    return entryText(d.built.doc, 21, "AS") + entryText(d.built.doc, 22, "AS") + entryText(d.built.doc, 23, "AS") +
           " V=" + entryText(d.built.doc, 20, "V") + " kids " + entryText(d.built.doc, 21, "V") +
           entryText(d.built.doc, 22, "V") + entryText(d.built.doc, 23, "V") + " status " +
           std::to_string(a->getCheckStatus()) + std::to_string(b->getCheckStatus()) +
           std::to_string(c->getCheckStatus());
  };
  b->setCheckValue(true);
  EXPECT_EQ(states(), "/Off/B/Off V=/B kids <absent><absent><absent> status 010");
  a->setCheckValue(true);
  EXPECT_EQ(states(), "/A/Off/Off V=/A kids <absent><absent><absent> status 100");
  a->setCheckValue(false);
  EXPECT_EQ(states(), "/Off/Off/Off V=/Off kids <absent><absent><absent> status 000");
  // Reset: DV names the third widget's state.
  d.form()->resetForm(nullptr, 0);
  EXPECT_EQ(states(), "/Off/Off/C V=/C kids <absent><absent><absent> status 001");
}

TEST(CheckRadio, CheckMarkInAnEmptyOnAppearance) {
  const char* empty = "<< /Type /XObject /Subtype /Form /BBox [0 0 0 0] /Length 0 >>\nstream\n\nendstream";
  FormDoc d(form({{20, "<< /FT /Btn /T (c) /Subtype /Widget /Rect [0 0 12 12] /AP << /N << /Off 90 0 R /Yes 30 0 R >> >> >>"},
                  {21, "<< /FT /Btn /T (s) /Subtype /Widget /Rect [0 0 8 20] /AP << /N << /Off 90 0 R /Yes 31 0 R >> >> >>"},
                  {30, empty},
                  {31, empty}},
                 "20 0 R 21 0 R"));
  auto w = loadWidget(d, 20);
  w->setCheckValue(true);
  EXPECT_EQ(appearanceText(d.built.doc, w.get()),
            "q\r\n2.000000 w\r\n1.500 6.000 m\r\n4.000 1.500 l\r\n10.50 10.50 l\r\nS\r\nQ\r\n");
  auto small = loadWidget(d, 21);
  small->setCheckValue(true);
  EXPECT_EQ(appearanceText(d.built.doc, small.get()), "");
}

TEST(CheckRadio, IdenticalOnAndOffAreRepairedAtLoad) {
  const std::string forty = "0 g 1 1 10 10 re f 1 g 3 3 6 6 re f 0 g ";
  ASSERT_EQ(forty.size(), 40u);
  const std::string stream = "<< /Type /XObject /Subtype /Form /BBox [0 0 12 12] /Length 40 >>\nstream\n" + forty +
                             "\nendstream";
  FormDoc d(form({{20, "<< /FT /Btn /Ff 49152 /T (t) /Kids [21 0 R] >>"},
                  {21, "<< /Parent 20 0 R /Subtype /Widget /Rect [0 0 16 16] /AS /On "
                       "/AP << /N << /On 30 0 R /Off 31 0 R >> >> >>"},
                  {30, stream},
                  {31, stream}},
                 "20 0 R"));
  auto w = loadWidget(d, 21);
  EXPECT_EQ(entryText(d.built.doc, 21, "AS"), "/Off");
  EXPECT_STREQ(w->stateName(), "Off");
  const std::string off = appearanceText(d.built.doc, w.get());
  // A ring: two circles (four curves each) filled together.
  EXPECT_EQ(off.rfind("q\r\n8.000 0.000 m", 0), std::string::npos) << off;
  size_t curves = 0;
  for (size_t at = off.find(" c\r\n"); at != std::string::npos; at = off.find(" c\r\n", at + 1)) ++curves;
  EXPECT_EQ(curves, 8u) << off;
  // On shows the ring and a dot: the two states differ now.
  w->setRadioState(true);
  const std::string on = appearanceText(d.built.doc, w.get());
  EXPECT_EQ(on.rfind(off, 0), 0u);
  EXPECT_GT(on.size(), off.size());
  // Loaded again, nothing is repaired twice.
  auto again = loadWidget(d, 21);
  EXPECT_STREQ(again->stateName(), "On");
}

}  // namespace
