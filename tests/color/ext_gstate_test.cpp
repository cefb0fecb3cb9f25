// Graphics-state records: defaults, every key's reading, the overprint rule,
// blend-mode names, dash and font arrays of any length, soft masks, the
// backdrop count, and the graphics states the engine creates read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "color/functions/pdf_function.h"
#include "color/gstate/ext_gstate.h"
#include "color_test_support.h"
#include "document/pages/form_xobject.h"
#include "document/services/font_services.h"
#include "document/create/blend_mode_names.h"
#include "document/create/new_objects.h"

using namespace vex;

namespace {

// A font service that hands out counted stand-ins.
struct CountedFont : PdfFontBase {
  explicit CountedFont(int* live) : live_(live) { ++*live_; }
  ~CountedFont() override { --*live_; }
  int* live_;
};

// lastRef keeps the object number of the value as it was handed over, or -1 when that value was
// direct, so a test can tell whether the parser passed the reference itself or something already
// resolved.
struct FontMaker : FontServices {
  PdfFontBase* loadFont(PdfDocument*, const PdfObject* value) override {
    lastRef = value->kind == KIND_REF ? value->objNum : -1;
    return new CountedFont(&live);
  }
  int live = 0;
  int lastRef = 0;
};

// The record is initialised before it is parsed, because keys the dictionary lacks leave the
// initial markers in place. The parsed value dies on return, so the tests read a record whose
// source is already gone.
std::unique_ptr<ExtGState> parse(const std::string& text, PdfDocument* doc = nullptr) {
  auto s = std::make_unique<ExtGState>();
  initExtGState(s.get());
  PdfValue v = parseValue(text);
  parseExtGState(s.get(), doc, v.get());
  return s;
}

TEST(ExtGState, EmptyDictionaryLeavesEverythingUnset) {
  // The second text holds only keys that set none of the fields checked here; the last two are not
  // dictionaries at all.
  for (const char* text : {"<< >>", "<< /Type /ExtGState /RI /Perceptual /SA true >>", "[/LW 2]", "12"}) {
    auto s = parse(text);
    EXPECT_EQ(s->lineWidth, kGStateUnsetLength) << text;
    EXPECT_EQ(s->miterLimit, kGStateUnsetLength);
    EXPECT_EQ(s->lineCap, 255);
    EXPECT_EQ(s->lineJoin, 255);
    EXPECT_EQ(s->alphaIsShape, 255);
    EXPECT_EQ(s->overprintMode, 255);
    // Zero is a meaningful alpha, fully transparent, so the unset marker is a negative number.
    EXPECT_EQ(s->strokeAlpha, -FIXED26_ONE);
    EXPECT_EQ(s->fillAlpha, -FIXED26_ONE);
    EXPECT_EQ(s->dash.get(), nullptr);
    EXPECT_EQ(s->blendMode, 0);
    EXPECT_EQ(s->font, nullptr);
    EXPECT_EQ(s->softMaskGroup, nullptr);
    EXPECT_EQ(s->softMaskNone, 0);
  }
  // Dictionaries are resolved; OP and op are 0 (not 255) once one was read.
  EXPECT_EQ(parse("<< >>")->strokeOverprint, 0);
  EXPECT_EQ(parse("<< >>")->fillOverprint, 0);
  EXPECT_EQ(parse("12")->strokeOverprint, 255);
}

// With OPM 1 the stroke value follows OP, and the fill value follows op, or OP when op is absent.
// In the fourth row OP is missing, so the stroke value keeps its unset 255. The rows without OPM 1
// give 0 for both, even where OP is true.
TEST(ExtGState, Overprint) {
  struct Case {
    const char* text;
    int op, fillOp;
  } cases[] = {
      {"<< /OP true >>", 0, 0},
      {"<< /OP true /OPM 1 >>", 1, 1},
      {"<< /OP true /op false /OPM 1 >>", 1, 0},
      {"<< /op true /OPM 1 >>", 255, 1},
      {"<< /OP true /OPM 0 >>", 0, 0},
      {"<< /OP 1 /OPM 1 >>", 0, 0},  // not a boolean: false
  };
  for (const Case& c : cases) {
    auto s = parse(c.text);
    EXPECT_EQ(s->strokeOverprint, c.op) << c.text;
    EXPECT_EQ(s->fillOverprint, c.fillOp) << c.text;
  }
}

TEST(ExtGState, NumbersAndTruncation) {
  auto s = parse("<< /LW 2.5 /LC 1.6 /LJ 300 /ML 10 /CA 0.5 /ca 2 /AIS true >>");
  // The expected value comes from the same number reader, as its decimal fractions can fall
  // slightly below the exact value.
  EXPECT_EQ(s->lineWidth, parseValue("2.5")->real);
  EXPECT_EQ(s->lineCap, 2);
  // 1.6 is rounded to 2, while 300 is cut to one byte: 300 - 256 = 44.
  EXPECT_EQ(s->lineJoin, 44);
  EXPECT_EQ(s->miterLimit, fixedFromInt(10));
  EXPECT_EQ(s->strokeAlpha, parseValue("0.5")->real);
  EXPECT_EQ(s->fillAlpha, fixedFromInt(2));        // stored as given
  EXPECT_EQ(s->alphaIsShape, 1);
  EXPECT_EQ(parse("<< /LW /Thick >>")->lineWidth, 0);  // a wrong kind counts as 0
  TestDoc t({{1, "<< /LW 7 /LC 4 0 R >>"}, {4, "1"}});
  // Parsing through a reference stores its object number and generation in the record, and the
  // nested reference for LC is followed to the number 1.
  auto r = parse("1 0 R", t.doc());
  EXPECT_EQ(r->objNum, 1);
  EXPECT_EQ(r->gen, 0);
  EXPECT_EQ(r->lineWidth, fixedFromInt(7));
  EXPECT_EQ(r->lineCap, 1);
}

TEST(ExtGState, BlendModes) {
  EXPECT_EQ(parse("<< /BM /Compatible >>")->blendMode, 1);
  EXPECT_EQ(parse("<< /BM /Normal >>")->blendMode, 1);
  // The first recognised name in an array wins: Foo is skipped and Screen gives 3. In the next
  // case the number 12 is skipped and Luminosity, standing before Screen, gives 16.
  EXPECT_EQ(parse("<< /BM [/Foo /Screen] >>")->blendMode, 3);
  EXPECT_EQ(parse("<< /BM [12 /Luminosity /Screen] >>")->blendMode, 16);
  EXPECT_EQ(parse("<< /BM /Foo >>")->blendMode, 0);
  // Names are compared with case, so this one is unknown and leaves 0.
  EXPECT_EQ(parse("<< /BM /multiply >>")->blendMode, 0);
  EXPECT_EQ(blendModeName(1), std::string("Normal"));
  EXPECT_EQ(blendModeName(2), std::string("Multiply"));
  EXPECT_EQ(blendModeName(16), std::string("Luminosity"));
  EXPECT_EQ(blendModeName(17), std::string("Normal"));
  // Numbers outside 1 to 16 are named Normal, so they do not survive a round trip: 0 becomes
  // Normal, which reads back as 1.
  EXPECT_EQ(blendModeName(0), std::string("Normal"));
  EXPECT_EQ(blendModeName(-5), std::string("Normal"));
  // Every number's name reads back as that number.
  for (int mode = 1; mode <= 16; ++mode) EXPECT_EQ(blendModeFromName(blendModeName(mode)), mode);
  EXPECT_EQ(blendModeFromName(nullptr), 0);
}

TEST(ExtGState, Dash) {
  auto s = parse("<< /D [[3 2] 1] >>");
  ASSERT_NE(s->dash.get(), nullptr);
  EXPECT_EQ(s->dashCount, 2);
  EXPECT_EQ(s->dash[0], fixedFromInt(3));
  EXPECT_EQ(s->dash[1], fixedFromInt(2));
  EXPECT_EQ(s->dashPhase, 1);
  auto solid = parse("<< /D [[] 0] >>");
  // An empty dash array still gives a non-null pointer. That separates an explicit solid line,
  // with count 0, from a dictionary that sets no dash.
  EXPECT_NE(solid->dash.get(), nullptr);
  EXPECT_EQ(solid->dashCount, 0);
  // Shorter arrays are read as far as they go.
  auto noPhase = parse("<< /D [[4]] >>");
  EXPECT_EQ(noPhase->dashCount, 1);
  EXPECT_EQ(noPhase->dashPhase, 0);
  // Each of these lacks an array as the first item of D, so the dash stays unset.
  for (const char* text : {"<< /D 5 >>", "<< /D [] >>", "<< /D [3 [2]] >>"}) {
    EXPECT_EQ(parse(text)->dash.get(), nullptr) << text;
  }
  // The phase is kept as a whole number, rounded to the nearest: 2.6 becomes 3.
  EXPECT_EQ(parse("<< /D [[1] 2.6] >>")->dashPhase, 3);
}

TEST(ExtGState, FontArrays) {
  TestDoc t({{5, "<< /Type /Font >>"}});
  FontMaker fonts;
  ServiceSet services;
  services.install(&fonts);
  t.doc()->setServices(services);
  {
    // The record lives in an inner block so that it is destroyed before the final count is taken.
    auto s = parse("<< /Font [5 0 R 12] >>", t.doc());
    ASSERT_NE(s->font, nullptr);
    EXPECT_EQ(fonts.lastRef, 5);
    EXPECT_EQ(s->fontSize, fixedFromInt(12));
    EXPECT_EQ(fonts.live, 1);
    // Arrays without both items load no font.
    EXPECT_EQ(parse("<< /Font [5 0 R] >>", t.doc())->font, nullptr);
    EXPECT_EQ(parse("<< /Font [] >>", t.doc())->font, nullptr);
    EXPECT_EQ(parse("<< /Font 5 0 R >>", t.doc())->font, nullptr);
    // The three records parsed above are gone by now, so the one live font is the one s holds.
    EXPECT_EQ(fonts.live, 1);
  }
  // The record gives its font back.
  EXPECT_EQ(fonts.live, 0);
}

TEST(ExtGState, SoftMasks) {
  TestDoc t({{7, streamBody("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Group << /S /Transparency >>", "")}});
  auto none = parse("<< /SMask /None >>");
  EXPECT_EQ(none->softMaskNone, 1);
  EXPECT_EQ(none->softMaskGroup, nullptr);
  auto alpha = parse("<< /SMask << /S /Alpha /G 7 0 R >> >>", t.doc());
  ASSERT_NE(alpha->softMaskGroup, nullptr);
  EXPECT_EQ(alpha->luminosity, 0);
  // The group is already bound to the stream that G refers to, not to the reference.
  EXPECT_EQ(alpha->softMaskGroup->value.kind, KIND_STREAM);
  EXPECT_EQ(alpha->transfer, nullptr);
  auto lum = parse("<< /SMask << /S /Luminosity /G 7 0 R /TR /Identity /BC [0.5 0.25 1] >> >>", t.doc());
  EXPECT_EQ(lum->luminosity, 1);
  ASSERT_NE(lum->transfer, nullptr);
  EXPECT_EQ(lum->transfer->type, FUNCTION_IDENTITY);
  // A fatal check is needed here, since the next line indexes the backdrop array.
  ASSERT_EQ(lum->backdropCount, 3);
  EXPECT_EQ(lum->backdrop[2], FIXED26_ONE);
  // No G: an unbound group; a TR that makes no function: none.
  auto noGroup = parse("<< /SMask << /S /Luminosity /TR /Foo >> >>");
  ASSERT_NE(noGroup->softMaskGroup, nullptr);
  EXPECT_EQ(noGroup->softMaskGroup->value.kind, KIND_NULL);
  EXPECT_EQ(noGroup->transfer, nullptr);
  EXPECT_EQ(noGroup->backdropCount, 0);
  EXPECT_EQ(parse("<< /SMask 5 >>")->softMaskGroup, nullptr);
  // Reinitialising releases everything.
  initExtGState(lum.get());
  EXPECT_EQ(lum->softMaskGroup, nullptr);
  EXPECT_EQ(lum->backdrop.get(), nullptr);
  EXPECT_EQ(lum->transfer, nullptr);
  EXPECT_EQ(lum->luminosity, 0);
}

// A graphics state the engine creates (the editing code's alpha, dash and
// blend-mode setters) reads back as what was set: both sides share the one
// blend-mode table.
TEST(ExtGState, CreatedGraphicsStatesReadBack) {
  TestDoc t({{1, "<< /Type /Catalog >>"}});
  PdfDocument* doc = t.doc();
  const ObjectRef g = newGState(doc);
  ASSERT_NE(g.objNum, 0);
  setGStateFillAlpha(doc, g, 128);
  setGStateStrokeAlpha(doc, g, 255);
  const float dash[] = {3.0f, 1.5f};
  setGStateDash(doc, g, dash, 2, 2.0f);
  PdfObject ref;
  setRefValue(&ref, g.objNum, g.gen);
  // All passes rewrite the blend mode of the same object, while alpha and dash were set once
  // before the loop. Checking them in each pass shows that changing one entry leaves the others
  // intact.
  for (int32_t mode = 0; mode <= 17; ++mode) {
    setGStateBlendMode(doc, g, mode);
    ExtGState s;
    initExtGState(&s);
    parseExtGState(&s, doc, &ref);
    EXPECT_EQ(s.objNum, g.objNum);
    // 0 and 17 are written as Normal.
    EXPECT_EQ(s.blendMode, mode >= 2 && mode <= 16 ? mode : 1) << mode;
    // 128/255 has no exact binary form, so this is compared with a tolerance; 255 has to come back
    // as exactly one.
    EXPECT_NEAR(static_cast<double>(s.fillAlpha) / FIXED26_ONE, 128 / 255.0, 1e-3);
    EXPECT_EQ(s.strokeAlpha, FIXED26_ONE);
    ASSERT_EQ(s.dashCount, 2);
    EXPECT_EQ(s.dash[0], fixedFromInt(3));
    EXPECT_EQ(s.dash[1], FIXED26_ONE + FIXED26_HALF);
    EXPECT_EQ(s.dashPhase, 2);
  }
}

}  // namespace
