// Replay onto a recording device: the run brackets, cancellation, malformed
// operators, paths and clipping, dashes, colours, marked content, the state
// stack (copies, borrowed masks, q/Q balance and the depth cap), nesting
// limits, and the text operators' state.
#include <gtest/gtest.h>

#include "content_dump.h"
#include "base/mem.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_resources.h"
#include "fonts/pdf_font.h"
#include "raster/raster8.h"
#include "recording_device.h"
#include "render/device/color_access.h"
#include "render/device/state_probe_device.h"
#include "render/replay/content_run.h"
#include "stub_font.h"

using namespace vex;
using namespace vex::contenttest;
using namespace vex::rendertest;

namespace {

constexpr Fixed26 ONE = FIXED26_ONE;

int32_t run(const std::string& text, RenderDevice* device, PdfResources* res = nullptr,
            const std::atomic<int32_t>* cancel = nullptr, int32_t nested = 0) {
  Compiled c(text);
  ContentRun r;
  r.nested = nested;
  r.content = &c.content;
  r.resources = res;
  r.device = device;
  r.cancel = cancel;
  return replayContent(&r);
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : ",") + x;
  return s;
}

}  // namespace

TEST(Replay, BracketsCancelAndMalformed) {
  RecordingDevice d;
  EXPECT_EQ(run("0 0 m 10 0 l S", &d), 0);
  EXPECT_EQ(joined(d.log), "beginPage,stroke,endPage");
  // Cancelled before the start: the first operation still runs.
  RecordingDevice c;
  std::atomic<int32_t> cancel{2};
  EXPECT_EQ(run("0 0 m 1 1 l S 0 0 m 2 2 l S", &c, nullptr, &cancel), kRunCancelled);
  EXPECT_EQ(joined(c.log), "beginPage,endPage");
  ASSERT_NE(c.top, nullptr);
  EXPECT_EQ(c.currentPath.count, 0);  // reset after the page
  // 1 0 0 1 cm stops the run; the page still ends and the device is reset.
  RecordingDevice m;
  EXPECT_EQ(run("2 w q 0 0 m 5 5 l S 1 0 0 1 cm 0 0 m 1 1 l S", &m), 1);
  EXPECT_EQ(joined(m.log), "beginPage,stroke,endPage");
  EXPECT_EQ(m.top->previous, nullptr);
  EXPECT_EQ(m.top->stroke.lineWidth, ONE);
  // The table's stop-with-1 rows and the do-nothing rows.
  const struct {
    const char* text;
    int32_t result;
  } rows[] = {{"j", 1}, {"d", 1}, {"1 2 3 c", 1}, {"1 2 v", 1}, {"1 y", 1}, {"cs", 1}, {"sc", 1}, {"1 2 3 4 5 SC", 1},
              {"w", 0}, {"J", 0}, {"M", 0}, {"m", 0}, {"1 l", 0}, {"1 2 3 re", 0}, {"CS", 0}, {"G", 0}, {"1 2 rg", 0},
              {"K", 0}, {"gs", 0}, {"Do", 0}, {"sh", 0}, {"BMC", 0}, {"1 2 3 4 5 SCN", 0}, {"SCN", 0}, {"Tj", 0},
              {"Td", 0}, {"Tm", 0}, {"1 2 \"", 0}, {"'", 0}, {"TJ", 0}, {"Tf", 0}};
  for (const auto& r : rows) {
    RecordingDevice x;
    EXPECT_EQ(run(r.text, &x), r.result) << r.text;
  }
}

TEST(Replay, PathsAndClipping) {
  RecordingDevice d;
  run("10 20 30 40 re f 0 0 m 10 10 l h S 0 0 m 10 0 l 10 10 l h f*", &d);
  ASSERT_EQ(d.paths.size(), 3u);
  EXPECT_EQ(describe(d.paths[0]), "fill nonzero: (10 60) (10 20) (40 20) (40 60) close |");
  EXPECT_EQ(describe(d.paths[1]), "stroke nonzero: (0 0) (10 10) |");
  EXPECT_EQ(describe(d.paths[2]), "fill evenodd: (0 0) (10 0) (10 10) close |");
  // W then f clips nothing; the next n clips with its own path and W's rule.
  RecordingDevice w;
  run("W* 0 0 m 10 0 l 10 10 l f 0 0 5 5 re n 1 1 m n", &w);
  ASSERT_EQ(w.paths.size(), 2u);
  EXPECT_EQ(w.paths[0].kind, "fill");
  EXPECT_EQ(describe(w.paths[1]), "clip evenodd: (0 5) (0 0) (5 0) (5 5) close |");
  // B, b*, s: fill first, then stroke the same (closed) path.
  RecordingDevice b;
  run("0 0 m 4 0 l 4 4 l b* 0 0 m 1 1 l 2 0 l s 0 0 m 1 0 l B", &b);
  EXPECT_EQ(joined(b.log), "beginPage,fill,stroke,stroke,fill,stroke,endPage");
  EXPECT_FALSE(b.paths[0].nonzero);
  EXPECT_TRUE(b.paths[0].subpaths[0].closed);
  EXPECT_TRUE(b.paths[2].subpaths[0].closed);
  // v and y.
  RecordingDevice c;
  run("1 2 m 3 4 5 6 v 7 8 9 10 y S", &c);
  EXPECT_EQ(describe(c.paths[0]), "stroke nonzero: (1 2) (1 2) (3 4) (5 6) (7 8) (9 10) (9 10) |");
  // Round caps and joins on m-l-l back to the start: only the first segment.
  RecordingDevice r;
  run("1 J 1 j 0 0 m 10 0 l 0 0 l S", &r);
  EXPECT_EQ(describe(r.paths[0]), "stroke nonzero: (0 0) (10 0) |");
  // The CTM maps the recorded points; a top-level run installs the matrix.
  RecordingDevice t;
  Compiled k("2 0 0 2 5 5 cm 0 0 m 1 1 l S");
  ContentRun run1;
  run1.content = &k.content;
  run1.device = &t;
  run1.matrix = {ONE, 0, 0, -ONE, 0, 100 * ONE};
  replayContent(&run1);
  EXPECT_EQ(describe(t.paths[0]), "stroke nonzero: (5 95) (7 93) |");
}

TEST(Replay, StrokeStateAndDash) {
  RecordingDevice d;
  run("3 w 2 J 2 j 4 M [3 0 2] 1 d q [0 2] 0 d Q", &d);
  // After the page the device is reset; look at the state mid-run instead.
  RecordingDevice e;
  Compiled c("3 w 2 J 2 j 4 M [3 0 2] 1 d");
  ContentRun r;
  r.nested = 1;
  r.content = &c.content;
  r.device = &e;
  EXPECT_EQ(replayContent(&r), 0);
  const StrokeStyle& s = e.top->stroke;
  EXPECT_EQ(s.lineWidth, 3 * ONE);
  EXPECT_EQ(s.cap, 2);
  EXPECT_EQ(s.join, 2);
  EXPECT_EQ(s.miterLimit, 4 * ONE);
  ASSERT_EQ(s.dashCount, 3);
  EXPECT_EQ(s.dash[0], 3 * ONE);
  EXPECT_EQ(s.dash[1], 1024);
  EXPECT_EQ(s.dash[2], 2 * ONE);
  EXPECT_EQ(s.dashPhase, ONE);
  const struct {
    const char* text;
    int32_t count;
    Fixed26 first, phase;
  } dashes[] = {{"[0 2] 0 d", 2, 0, 0}, {"[3] d", 1, 3 * ONE, 0}, {"[] 0 d", 0, 0, 0}, {"5 0 d", 3, 3 * ONE, ONE}};
  for (const auto& k : dashes) {
    Compiled dc(k.text);
    r.content = &dc.content;
    replayContent(&r);
    EXPECT_EQ(e.top->stroke.dashCount, k.count) << k.text;
    if (k.count > 0) EXPECT_EQ(e.top->stroke.dash[0], k.first) << k.text;
    EXPECT_EQ(e.top->stroke.dashPhase, k.phase) << k.text;
    // Put the [3 0 2] 1 dash back for the next row.
    Compiled back("[3 0 2] 1 d");
    r.content = &back.content;
    replayContent(&r);
  }
}

TEST(Replay, ColourOperators) {
  RecordingDevice d;
  Compiled c("0.5 g 1 0 0 RG 0 0 0 1 k 0.2 sc 0.1 0.2 0.3 SC");
  ContentRun r;
  r.nested = 1;
  r.content = &c.content;
  r.device = &d;
  EXPECT_EQ(replayContent(&r), 0);
  EXPECT_EQ(d.top->fill.components[0], 51u);  // 0.2 sc after k
  EXPECT_EQ(d.top->fill.components[3], 0u);
  EXPECT_EQ(d.top->stroke.components[0], 25u);  // 0.1 reads as 0.0999999
  EXPECT_EQ(d.top->stroke.components[1], 51u);
  EXPECT_EQ(d.top->stroke.components[2], 76u);
  // Without colour spaces (colour subsystem not installed) the device-space
  // operators record no space; a named space unknown to the resources
  // changes nothing.
  EXPECT_EQ(d.top->fill.space, deviceCmykSpace());
  Compiled unk("/DeviceN cs");
  r.content = &unk.content;
  EXPECT_EQ(replayContent(&r), 0);
  EXPECT_EQ(d.top->fill.components[0], 51u);
  // SCN with five operands sets nothing and goes on; scn with a pattern name
  // sets the components and looks the pattern up.
  PdfResources res;
  Compiled scn("1 0 0 0 0 SCN 0.2 0.4 0.6 /P1 scn");
  r.content = &scn.content;
  r.resources = &res;
  EXPECT_EQ(replayContent(&r), 0);
  EXPECT_EQ(d.top->fill.components[0], 51u);
  EXPECT_EQ(d.top->fill.components[1], 102u);
  EXPECT_EQ(d.top->fill.components[2], 153u);
  EXPECT_EQ(d.top->fill.components[3], 0u);
  EXPECT_EQ(d.top->fill.pattern, nullptr);  // P1 is not in the resources
}

TEST(Replay, MarkedContentAndOptionalContent) {
  PdfResources res;
  PropertyEntry* hidden = new PropertyEntry();
  hidden->visible = 0;
  res.properties.growStep = 8;
  ResourceEntry* e = nullptr;
  // The properties table has no add helper; fill it directly.
  res.properties.entries = static_cast<ResourceEntry*>(memCalloc(2, sizeof(ResourceEntry)));
  res.properties.capacity = 1;
  res.properties.count = 1;
  e = &res.properties.entries[0];
  e->name = static_cast<char*>(memAlloc(4));
  memcpy(e->name, "oc1", 4);
  e->property = hidden;
  RecordingDevice d;
  run("/OC /oc1 BDC 0 0 m 1 1 l S /Span <</ActualText (x)>> BDC EMC 0 0 m 2 2 l S EMC /P BMC EMC /OC /nope BDC",
      &d, &res);
  EXPECT_EQ(joined(d.log), "beginPage,oc,bmc Span dict,emc,stroke,emc,bmc P,emc,bmc OC,endPage");
  EXPECT_EQ(e->useCount, 1);
}

TEST(StateStack, CopiesAndCarriesTextPosition) {
  RecordingDevice d;
  Compiled c("q 2 0 0 2 0 0 cm Q BT q 10 20 Td Q");
  ContentRun r;
  r.nested = 1;
  r.content = &c.content;
  r.device = &d;
  replayContent(&r);
  EXPECT_EQ(d.top->ctm.a, ONE);
  EXPECT_EQ(d.top->lineX, 10 * ONE);
  EXPECT_EQ(d.top->textY, 20 * ONE);
  // A four-element dash copies independently.
  Compiled dash("[1 2 3 4] 0 d q 9 0 d");
  r.content = &dash.content;
  replayContent(&r);
  ASSERT_NE(d.top->previous, nullptr);
  EXPECT_EQ(d.top->stroke.dashCount, 4);
  EXPECT_NE(d.top->stroke.dash, d.top->previous->stroke.dash);
  EXPECT_EQ(d.top->previous->stroke.dash[0], ONE);
  // A copied soft mask is borrowed: popping the copy leaves it to the source.
  Raster8* mask = new Raster8();
  d.top->softMask = mask;
  d.top->softMaskBorrowed = 0;
  d.saveState();
  EXPECT_EQ(d.top->softMask, mask);
  EXPECT_EQ(d.top->softMaskBorrowed, 1);
  EXPECT_EQ(d.restoreState(), 1);
  EXPECT_EQ(d.top->softMask, mask);  // still owned below; freed when that state goes
}

TEST(StateStack, AlphasFontSizeAndConcat) {
  RecordingDevice d;
  const Fixed26 half = ONE / 2, big = ONE + half, neg = -ONE;
  d.setStrokeAlpha(&half);
  EXPECT_EQ(d.top->stroke.alpha, 128u);
  d.setStrokeAlpha(&big);
  EXPECT_EQ(d.top->stroke.alpha, 255u);
  d.setStrokeAlpha(&neg);
  EXPECT_EQ(d.top->stroke.alpha, 0u);
  d.setFillAlpha(&half);
  EXPECT_EQ(d.top->fill.alpha, 128u);
  d.setFillAlpha(&half);
  EXPECT_EQ(d.top->fill.alpha, 64u);
  EXPECT_EQ(getDeviceFontSize(&d), ONE);
  Compiled c("/F1 0 Tf");
  ContentRun r;
  r.nested = 1;
  r.content = &c.content;
  r.device = &d;
  replayContent(&r);
  EXPECT_EQ(getDeviceFontSize(&d), 12 * ONE);
  d.setBlendMode(0);
  EXPECT_EQ(d.top->blendMode, 1);
  d.setBlendMode(5);
  EXPECT_EQ(d.top->blendMode, 5);
  // concatCtm on a device without state makes a default one.
  d.replaceStateStack(nullptr);
  EXPECT_EQ(getDeviceFillColor(&d), 0u);
  EXPECT_EQ(getDeviceFontSize(&d), 12 * ONE);
  const Matrix m = {2 * ONE, 0, 0, 3 * ONE, ONE, 0};
  concatCtm(&d, &m);
  ASSERT_NE(d.top, nullptr);
  EXPECT_EQ(d.top->ctm.d, 3 * ONE);
  EXPECT_EQ(d.top->textToDevice.e, ONE);
}

TEST(StateStack, Balance) {
  // k extra q: k unbalanced saves; an extra Q: one default state.
  for (int k : {0, 1, 5, 40}) {
    StateProbeDevice p;
    std::string text = "4 0 0 4 0 0 cm";
    for (int i = 0; i < k; ++i) text += " q 2 0 0 2 0 0 cm";
    run(text, &p);
    EXPECT_EQ(p.unbalancedSaves, k) << k;
    EXPECT_EQ(p.endCtm.a, 4 * ONE) << k;
    EXPECT_EQ(p.top->previous, nullptr);
  }
  StateProbeDevice q;
  Compiled c("2 0 0 2 0 0 cm 0 0 m 1 1 l Q");
  ContentRun r;
  r.content = &c.content;
  r.device = &q;
  r.matrix = {ONE, 0, 0, ONE, 7 * ONE, 0};
  replayContent(&r);
  EXPECT_EQ(q.unbalancedSaves, 0);
  EXPECT_EQ(q.endCtm.a, ONE);  // the Q reset to the base matrix
  EXPECT_EQ(q.endCtm.e, 7 * ONE);
  EXPECT_EQ(q.top->previous, nullptr);
  EXPECT_EQ(q.currentPath.count, 0);
}

TEST(StateStack, DepthCap) {
  // Saves past the cap are ignored and counted; so are their restores.
  StateProbeDevice p;
  std::string text;
  const int n = kMaxStateDepth + 100;
  for (int i = 0; i < n; ++i) text += "q ";
  run(text, &p);
  EXPECT_EQ(p.unbalancedSaves, n);
  RecordingDevice d;
  std::string balanced = "4 0 0 4 0 0 cm " + text + "2 0 0 2 0 0 cm ";
  for (int i = 0; i < n; ++i) balanced += "Q ";
  Compiled c(balanced);
  ContentRun r;
  r.nested = 1;
  r.content = &c.content;
  r.device = &d;
  replayContent(&r);
  EXPECT_EQ(d.top->previous, nullptr);
  EXPECT_EQ(d.top->ctm.a, 4 * ONE);
  EXPECT_EQ(d.top->depth, 1);
}

TEST(NestedRuns, DepthAndCyclesAreBounded) {
  // A form that draws itself, run through the device's form slot.
  RecordingDevice d;
  Compiled self("0 0 m 1 1 l S /X Do");
  int runs = 0;
  d.formRunner = [&](RecordingDevice* dev, FormXObject*, PdfResources* res) {
    ++runs;
    ContentRun r;
    r.nested = 1;
    r.content = &self.content;
    r.resources = res;
    r.device = dev;
    replayContent(&r);
  };
  FormXObject* form = new FormXObject();
  PdfResources res;
  res.addXObjectEntry("X", form);
  ContentRun r;
  r.nested = 1;
  r.content = &self.content;
  r.resources = &res;
  r.device = &d;
  replayContent(&r);
  EXPECT_EQ(runs, 1);  // the second entry of the same content is refused
  // Distinct contents nest up to the chain's limit.
  std::vector<Compiled*> chain;
  for (int i = 0; i < 100; ++i) chain.push_back(new Compiled("/X Do"));
  int depth = 0;
  RecordingDevice deep;
  deep.formRunner = [&](RecordingDevice* dev, FormXObject*, PdfResources* rs) {
    ContentRun k;
    k.nested = 1;
    k.content = &chain[static_cast<size_t>(++depth) % chain.size()]->content;
    k.resources = rs;
    k.device = dev;
    replayContent(&k);
  };
  r.device = &deep;
  r.content = &chain[0]->content;
  replayContent(&r);
  EXPECT_EQ(depth, kMaxRunNesting);  // the last entry is refused
  EXPECT_EQ(deep.nestingDepth, 0);
  EXPECT_TRUE(deep.inProgress.empty());
  // A device built for a nested drawing shares its parent's count.
  RecordingDevice child;
  child.nestingParent = &deep;
  {
    NestedRun a(&deep, &child);
    NestedRun b(&child, &child);
    EXPECT_TRUE(a.entered());
    EXPECT_FALSE(b.entered());
  }
  for (auto* c : chain) delete c;
}

namespace {

// Fonts for the text-operator tests: resources whose font entries hold
// stub fonts (the font classes are not needed to keep text state).
void addFont(PdfResources& res, const char* name) { res.addFontEntry(name, new StubFont()); }

ContentRun nestedRun(const Compiled& c, RenderDevice* d, PdfResources* res) {
  ContentRun r;
  r.nested = 1;
  r.content = const_cast<CompiledContent*>(&c.content);
  r.device = d;
  r.resources = res;
  return r;
}

}  // namespace

TEST(TextOperators, PositionsAndLeading) {
  PdfResources res;
  addFont(res, "F1");
  RecordingDevice d;
  Compiled c("BT /F1 12 Tf 100 700 Td (A) Tj 0 -14 TD (B) Tj T* (C) ' 1 2 (D) \" ET");
  ContentRun r = nestedRun(c, &d, &res);
  EXPECT_EQ(replayContent(&r), 0);
  ASSERT_EQ(d.texts.size(), 4u);
  EXPECT_EQ(d.texts[0].textX, 100 * ONE);
  EXPECT_EQ(d.texts[0].textY, 700 * ONE);
  EXPECT_EQ(d.texts[1].lineY, 686 * ONE);
  EXPECT_EQ(d.texts[1].leading, 14 * ONE);
  EXPECT_EQ(d.texts[2].textY, 658 * ONE);  // T* then ' each move down by 14
  EXPECT_EQ(d.texts[3].textY, 644 * ONE);
  EXPECT_EQ(d.texts[3].wordSpacing, ONE);
  EXPECT_EQ(d.texts[3].charSpacing, 2 * ONE);
  EXPECT_EQ(d.texts[0].fontSize, 12 * ONE);
  EXPECT_EQ(d.textFlags & TEXT_FLAG_SHOWN, TEXT_FLAG_SHOWN);
  EXPECT_EQ(d.textFlags & TEXT_FLAG_SHOWING, 0u);
}

TEST(TextOperators, MatrixScaleFontAndFlags) {
  PdfResources res;
  addFont(res, "F1");
  RecordingDevice d;
  Compiled c("2 0 0 2 0 0 cm BT 10 10 Td 2 0 0 2 50 50 Tm 50 Tz (x) Tj 33 Tz 3 Tr 4 Ts 1 Tc 2 Tw /F1 Tf [(y) -5] TJ");
  ContentRun r = nestedRun(c, &d, &res);
  replayContent(&r);
  ASSERT_EQ(d.texts.size(), 1u);  // no font until the Tf before TJ
  d.texts.clear();
  Compiled c2("/F1 9 Tf BT 10 10 Td 2 0 0 2 50 50 Tm 50 Tz (x) Tj 33 Tz 3 Tr 4 Ts (\\000\\000) Tj /F9 12 Tf (z) Tj "
              "/F1 Tf [(y) -5] TJ ET");
  d.textFlags = 0;
  r.content = &c2.content;
  replayContent(&r);
  ASSERT_EQ(d.texts.size(), 3u);
  const TextCall& t = d.texts[0];
  EXPECT_EQ(t.textX, 0);
  EXPECT_EQ(t.textMatrix.e, 50 * ONE);
  EXPECT_EQ(t.textToDevice.a, 4 * ONE);  // Tm x the cm
  EXPECT_EQ(t.textToDevice.e, 100 * ONE);
  EXPECT_EQ(t.horizontalScale, ONE / 2);
  EXPECT_EQ(d.texts[1].horizontalScale, 33 * ONE / 100);
  EXPECT_EQ(d.texts[1].renderMode, 3);
  EXPECT_EQ(d.texts[1].rise, 4 * ONE);
  EXPECT_EQ(d.texts[2].fontSize, 0);  // /F1 Tf without a size
  EXPECT_TRUE(d.texts[2].array);
  // The zero-byte string left bit 1 alone; (x) set it before.
  EXPECT_EQ(d.textFlags & TEXT_FLAG_SHOWN, TEXT_FLAG_SHOWN);
  RecordingDevice z;
  Compiled c3("/F1 9 Tf BT (\\000\\000) Tj ET");
  r = nestedRun(c3, &z, &res);
  replayContent(&r);
  EXPECT_EQ(z.texts.size(), 1u);
  EXPECT_EQ(z.textFlags & TEXT_FLAG_SHOWN, 0u);
}

TEST(TextOperators, HiddenTextAndTextClip) {
  PdfResources res;
  addFont(res, "F1");
  PropertyEntry* hidden = new PropertyEntry();
  hidden->visible = 0;
  res.properties.entries = static_cast<ResourceEntry*>(memCalloc(2, sizeof(ResourceEntry)));
  res.properties.capacity = 1;
  res.properties.count = 1;
  res.properties.entries[0].name = static_cast<char*>(memAlloc(2));
  memcpy(res.properties.entries[0].name, "h", 2);
  res.properties.entries[0].property = hidden;
  RecordingDevice d;
  Compiled c("/F1 9 Tf BT /OC /h BDC (a) Tj EMC (b) Tj ET");
  ContentRun r = nestedRun(c, &d, &res);
  replayContent(&r);
  ASSERT_EQ(d.texts.size(), 1u);
  // A text-clip path with nodes is applied at ET as a nonzero clip in device
  // space; with at most one node nothing happens.
  RecordingDevice e;
  Compiled bt("2 0 0 2 0 0 cm BT");
  Compiled et("ET");
  ContentRun a = nestedRun(bt, &e, nullptr);
  replayContent(&a);
  pathMoveTo(e.textClipPath, 0, 0);
  pathLineTo(e.textClipPath, 10 * ONE, 0);
  pathLineTo(e.textClipPath, 10 * ONE, 10 * ONE);
  ContentRun b = nestedRun(et, &e, nullptr);
  replayContent(&b);
  ASSERT_EQ(e.paths.size(), 1u);
  EXPECT_EQ(describe(e.paths[0]), "clip nonzero: (0 0) (10 0) (10 10) |");
  EXPECT_EQ(e.top->ctm.a, 2 * ONE);
  EXPECT_EQ(e.textClipPath.count, 0);
  replayContent(&b);
  EXPECT_EQ(e.paths.size(), 1u);
}

TEST(ExtGState, FieldsApplyInOrder) {
  RecordingDevice d;
  ExtGStateFields f;
  const Fixed26 dash[] = {2 * ONE, 0, ONE};
  f.lineWidth = 3 * ONE;
  f.cap = 1;
  f.overprintFill = 1;
  f.dash = dash;
  f.dashCount = 3;
  f.dashPhase = 2;
  f.fillAlpha = ONE / 2;
  f.strokeAlpha = ONE / 4;
  f.blendMode = 3;
  f.alphaIsShape = 1;
  applyExtGState(&d, f, nullptr);
  EXPECT_EQ(d.top->stroke.lineWidth, 3 * ONE);
  EXPECT_EQ(d.top->stroke.cap, 1);
  EXPECT_EQ(d.top->stroke.join, 0);
  EXPECT_EQ(d.top->overprint, 2);
  ASSERT_EQ(d.top->stroke.dashCount, 3);
  EXPECT_EQ(d.top->stroke.dash[1], 1024);
  EXPECT_EQ(d.top->stroke.dashPhase, 2 * ONE);
  EXPECT_EQ(d.top->fill.alpha, 128u);
  EXPECT_EQ(d.top->stroke.alpha, 64u);
  EXPECT_EQ(d.top->blendMode, 3);
  EXPECT_EQ(d.top->alphaIsShape, 1);
  ExtGStateFields none;
  applyExtGState(&d, none, nullptr);
  EXPECT_EQ(d.top->stroke.lineWidth, 3 * ONE);
  EXPECT_EQ(d.top->blendMode, 3);
}
