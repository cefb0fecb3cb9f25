// The shared text-showing slots on a recording device: glyph placement and
// advances (Tc, Tw, Tz, Ts, TJ, vertical writing), the render modes with the
// text clip, and Type 3 glyph procedures run as nested runs (font matrix,
// inherited state, unbalanced Q, self-showing glyphs).
#include <gtest/gtest.h>

#include "content_dump.h"
#include "document/pages/pdf_resources.h"
#include "fonts/outline/glyph_path.h"
#include "fonts/pdf_font.h"
#include "fonts/simple/type3_font.h"
#include "recording_device.h"
#include "render/replay/content_run.h"

using namespace vex;
using namespace vex::contenttest;
using namespace vex::rendertest;

namespace {

constexpr Fixed26 ONE = FIXED26_ONE;

// Each code is one byte (or two in twoByte mode), half an em wide, and its
// glyph is the unit em square.
class BoxFont : public PdfFont {
 public:
  explicit BoxFont(bool vertical = false, bool twoByte = false) : twoByte_(twoByte) {
    if (vertical) flags |= FONT_FLAG_VERTICAL;
  }
  int32_t decodeNextChar(const uint8_t* bytes, int32_t remaining, int32_t* consumed, int32_t* unicode,
                         uint16_t text[4], int32_t* textLength) override {
    const int32_t n = twoByte_ ? 2 : 1;
    *consumed = n;
    *textLength = 0;
    text[0] = 0;
    const int32_t code = n == 2 && remaining >= 2 ? bytes[0] * 256 + bytes[1] : bytes[0];
    *unicode = code;
    return code;
  }
  void getCharMetrics(uint32_t, CharMetrics* m) override {
    *m = CharMetrics{};
    if ((flags & FONT_FLAG_VERTICAL) != 0) {
      m->vAdvance = -ONE;
      m->originX = ONE / 2;
      m->originY = ONE * 88 / 100;
    } else {
      m->advance = ONE / 2;
    }
  }
  void load() override { flags |= FONT_FLAG_LOADED; }
  void getGlyphPath(int32_t, int32_t, GlyphPathBuilder* b) override {
    const Fixed26 x0 = b->offsetX, y0 = b->offsetY;
    const Fixed26 x1 = x0 + b->scaleX, y1 = y0 + b->scaleY;
    pathMoveTo(b->path, x0, y0);
    pathLineTo(b->path, x1, y0);
    pathLineTo(b->path, x1, y1);
    pathLineTo(b->path, x0, y1);
    pathClose(b->path);
  }

 private:
  bool twoByte_;
};

// The recording device with the shared text slots of TextDrawingDevice.
class GlyphRecorder : public RecordingDevice {
 public:
  void showText(PdfFont* f, const PdfObject* s) override { TextDrawingDevice::showText(f, s); }
  void showTextArray(PdfFont* f, const PdfArray* a) override { TextDrawingDevice::showTextArray(f, a); }
  void showTextVertical(PdfFont* f, const PdfObject* s) override { TextDrawingDevice::showTextVertical(f, s); }
  void showTextArrayVertical(PdfFont* f, const PdfArray* a) override {
    TextDrawingDevice::showTextArrayVertical(f, a);
  }
  void showType3Text(PdfFont* f, const PdfObject* s) override { TextDrawingDevice::showType3Text(f, s); }
  void showType3TextArray(PdfFont* f, const PdfArray* a) override { TextDrawingDevice::showType3TextArray(f, a); }
  void showType3TextVertical(PdfFont* f, const PdfObject* s) override {
    TextDrawingDevice::showType3TextVertical(f, s);
  }
  void showType3TextArrayVertical(PdfFont* f, const PdfArray* a) override {
    TextDrawingDevice::showType3TextArrayVertical(f, a);
  }
};

int32_t run(const std::string& text, RenderDevice* device, PdfResources* res) {
  Compiled c(text);
  ContentRun r;
  r.nested = 1;
  r.content = &c.content;
  r.resources = res;
  r.device = device;
  return replayContent(&r);
}

double units(Fixed26 v) { return static_cast<double>(v) / ONE; }

std::string paths(const GlyphRecorder& d) {
  std::string s;
  for (const PathCall& c : d.paths) s += describe(c) + "\n";
  return s;
}

}  // namespace

TEST(TextShowing, PlacementAdvancesAndModes) {
  PdfResources res;
  res.addFontEntry("F1", new BoxFont());
  res.addFontEntry("F2", new BoxFont(false, true));
  struct Case {
    const char* content;
    const char* paths;  // recorded paint calls, device space
    double textX;       // the position after the operation
  };
  const Case cases[] = {
      {"BT /F1 10 Tf 100 200 Td (ab) Tj", "fill nonzero: (100 200) (110 200) (110 210) (100 210) close | "
                                           "(105 200) (115 200) (115 210) (105 210) close |\n", 110},
      // Stroking modes map the text path by the text matrix into user
      // space and keep the CTM: the same device coordinates.
      {"2 0 0 2 0 0 cm BT /F1 10 Tf 1 Tr 3 0 0 3 0 0 Tm (a) Tj",
       "stroke nonzero: (0 0) (60 0) (60 60) (0 60) close |\n", 5},
      {"BT /F1 10 Tf 2 Tr (a) Tj", "fill nonzero: (0 0) (10 0) (10 10) (0 10) close |\n"
                                   "stroke nonzero: (0 0) (10 0) (10 10) (0 10) close |\n", 5},
      // Mode 3, mode 7 (the clip comes at ET) and modes outside 0..7 paint
      // nothing and advance as mode 0 does.
      {"BT /F1 10 Tf 3 Tr (ab) Tj", "", 10},
      {"BT /F1 10 Tf 7 Tr (ab) Tj", "", 10},
      {"BT /F1 10 Tf 8 Tr (ab) Tj -1 Tr (ab) Tj", "", 20},
      // Tc and Tw scaled by Tz; only the one-byte code 32 takes Tw.
      {"BT /F1 10 Tf 2 Tc 3 Tw 50 Tz 3 Tr (a a) Tj", "", 3 * (2.5 + 1) + 1.5},
      {"BT /F2 10 Tf 3 Tw 3 Tr (\\000 \\000 ) Tj", "", 10},
      // Rise lifts the glyphs, not the position.
      {"BT /F1 10 Tf 4 Ts (a) Tj", "fill nonzero: (0 4) (10 4) (10 14) (0 14) close |\n", 5},
      // TJ numbers scale by the truncated thousandth; other elements count 0.
      {"BT /F1 12 Tf 3 Tr [(a) 1000 /N (a) null] TJ", "", 12 - 11.99985},
      {"BT /F1 12 Tf 3 Tr [1000 -500] TJ", "", -6},
      {"BT /F1 10 Tf () Tj", "", 0},
      // A zero size moves by Tc only; a negative size mirrors.
      {"BT /F1 0 Tf 1 Tc 3 Tr (aa) Tj", "", 2},
      {"BT /F1 -10 Tf 3 Tr (aa) Tj", "", -10},
  };
  for (const Case& c : cases) {
    GlyphRecorder d;
    EXPECT_EQ(run(c.content, &d, &res), 0) << c.content;
    EXPECT_EQ(paths(d), c.paths) << c.content;
    ASSERT_NE(d.top, nullptr);
    EXPECT_NEAR(units(d.top->textX), c.textX, 1e-3) << c.content;
    EXPECT_EQ(d.top->ctm.a, c.content[0] == '2' ? 2 * ONE : ONE) << c.content;  // CTM back after the operation
  }
  // An exact figure: 1000 at size 12 moves back by 12 x 0.001 truncated.
  GlyphRecorder d;
  run("BT /F1 12 Tf [1000] TJ", &d, &res);
  EXPECT_EQ(d.top->textX, -fixedMul(fixedMul(fixedFromInt(1000), 12 * ONE), kThousandth));
}

TEST(TextShowing, ClippingModesGatherDeviceSpaceOutlines) {
  PdfResources res;
  res.addFontEntry("F1", new BoxFont());
  // Mode 7: device-space outlines; a CTM change before ET does not move
  // the clip. A lone glyph path of one node would be ignored.
  GlyphRecorder d;
  run("2 0 0 2 0 0 cm BT /F1 10 Tf 7 Tr (a) Tj 5 0 0 5 0 0 cm ET", &d, &res);
  EXPECT_EQ(paths(d), "clip nonzero: (0 0) (20 0) (20 20) (0 20) close |\n");
  EXPECT_EQ(d.textClipPath.count, 0);
  // BT ET without clipping text leaves the clip alone.
  GlyphRecorder e;
  run("BT /F1 10 Tf (a) Tj ET", &e, &res);
  EXPECT_EQ(paths(e), "fill nonzero: (0 0) (10 0) (10 10) (0 10) close |\n");
}

TEST(TextShowing, VerticalWriting) {
  PdfResources res;
  res.addFontEntry("V", new BoxFont(true));
  GlyphRecorder d;
  // The origin is moved by (vx, vy) x size; the advance is w1y x size + Tc,
  // Tw for byte 32, neither scaled by Tz; TJ numbers move y by size alone.
  run("BT /V 10 Tf 50 Tz 1 Tc 2 Tw 100 100 Td (a) Tj", &d, &res);
  EXPECT_EQ(paths(d), "fill nonzero: (97.5 91.2) (102.5 91.2) (102.5 101.2) (97.5 101.2) close |\n");
  EXPECT_NEAR(units(d.top->textY), 100 - 10 + 1, 1e-6);
  run("3 Tr ( ) Tj [500] TJ", &d, &res);
  EXPECT_NEAR(units(d.top->textY), 91 - 10 + 1 + 2 - 5, 1e-4);
  EXPECT_NEAR(units(d.top->textX), 100, 1e-6);
}

namespace {

// A Type 3 font whose glyph procedures are given as content text.
struct Type3Fixture {
  PdfFontType3* font = new PdfFontType3();
  std::vector<std::unique_ptr<Compiled>> procedures;
  PdfResources res;

  Type3Fixture() {
    font->flags |= FONT_FLAG_LOADED;
    font->firstChar = 0;
    font->lastChar = 255;
    for (Fixed26& w : font->widths) w = ONE;  // one text unit per code at size 1
    font->fontMatrix = {ONE / 1024, 0, 0, ONE / 1024, 0, 0};
    res.addFontEntry("T", font);
  }
  ~Type3Fixture() {
    for (CompiledContent*& c : font->glyphContents) c = nullptr;  // owned here
    font->resources = nullptr;
  }
  void glyph(uint8_t code, const std::string& text) {
    procedures.push_back(std::make_unique<Compiled>(text));
    font->glyphContents[code] = &procedures.back()->content;
  }
};

}  // namespace

TEST(Type3Showing, GlyphsRunUnderTheFontMatrix) {
  Type3Fixture t;
  t.glyph('a', "1024 0 0 0 1024 1024 d1 0 0 1024 1024 re f");
  // Colours, line width and an extra Q inside a glyph end with the glyph.
  t.glyph('b', "1024 0 d0 7 w 0 0 512 512 re f Q Q 1 0 0 1 9 9 cm");
  struct Case {
    const char* content;
    const char* paths;
    double textX;
  };
  const Case cases[] = {
      {"BT /T 10 Tf 20 30 Td (a) Tj", "fill nonzero: (20 40) (20 30) (30 30) (30 40) close |\n", 30},
      // Tz scales the glyph's width and advance; Tc and Tw (byte 32, no
      // glyph) are added after the glyph.
      {"BT /T 10 Tf 50 Tz 2 Tc 4 Tw (a a) Tj",
       "fill nonzero: (0 10) (0 0) (5 0) (5 10) close |\nfill nonzero: (14 10) (14 0) (19 0) (19 10) close |\n",
       3 * 6 + 2},
      // Modes 1 and 2 paint as 0; 3 and 7 draw nothing and still advance.
      {"BT /T 10 Tf 2 Tr (a) Tj", "fill nonzero: (0 10) (0 0) (10 0) (10 10) close |\n", 10},
      {"BT /T 10 Tf 3 Tr [(a) -1000 (a)] TJ", "", 30},
      {"BT /T 10 Tf 7 Tr (aa) Tj ET", "", 20},
      // Rise and the text matrix under a CTM.
      {"2 0 0 2 0 0 cm BT /T 10 Tf 5 Ts 1 0 0 1 10 0 Tm (a) Tj",
       "fill nonzero: (20 30) (20 10) (40 10) (40 30) close |\n", 10},
      {"BT /T 10 Tf (b) Tj", "fill nonzero: (0 5) (0 0) (5 0) (5 5) close |\n", 10},
      // A code without a procedure draws nothing and advances.
      {"BT /T 10 Tf (zz) Tj", "", 20},
  };
  for (const Case& c : cases) {
    GlyphRecorder d;
    EXPECT_EQ(run(c.content, &d, &t.res), 0) << c.content;
    EXPECT_EQ(paths(d), c.paths) << c.content;
    ASSERT_NE(d.top, nullptr);
    EXPECT_EQ(d.top->previous, nullptr) << c.content;
    EXPECT_NEAR(units(d.top->textX), c.textX, 1e-3) << c.content;
    EXPECT_EQ(d.top->ctm.a, c.content[0] == '2' ? 2 * ONE : ONE) << c.content;
    EXPECT_EQ(d.top->stroke.lineWidth, ONE) << c.content;
  }
  // A font matrix with a translation shifts every glyph: 0.25 at size 10.
  t.font->fontMatrix.e = ONE / 4;
  GlyphRecorder d;
  run("BT /T 10 Tf (a) Tj", &d, &t.res);
  EXPECT_EQ(paths(d), "fill nonzero: (2.5 10) (2.5 0) (12.5 0) (12.5 10) close |\n");
}

TEST(Type3Showing, SelfShowingGlyphsFinish) {
  Type3Fixture t;
  t.font->resources = &t.res;  // the glyphs find their own font
  // A glyph that shows itself: the inner run of the same procedure is
  // refused, so it paints once.
  t.glyph('a', "0 0 1024 1024 re f BT /T 1 Tf (a) Tj ET");
  // Each glyph shows the next eight times: 8^14 glyphs unbounded; nested
  // glyph runs are budgeted per outermost operation.
  for (int i = 0; i < 14; i++) t.glyph(static_cast<uint8_t>('b' + i), "BT /T 0.1 Tf (" + std::string(8, 'c' + i) + ") Tj ET");
  t.glyph('p', "0 0 1024 1024 re f");
  GlyphRecorder d;
  EXPECT_EQ(run("BT /T 10 Tf (a) Tj ET", &d, &t.res), 0);
  EXPECT_EQ(d.paths.size(), 1u);
  GlyphRecorder e;
  EXPECT_EQ(run("BT /T 10 Tf (bb) Tj ET", &e, &t.res), 0);
  EXPECT_GT(e.paths.size(), 0u);
  EXPECT_LE(e.paths.size(), 65536u + 16);
  EXPECT_EQ(e.top->previous, nullptr);
  EXPECT_EQ(e.glyphRunDepth, 0);
}
