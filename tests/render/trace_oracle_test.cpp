// A recording device over the fixture pages against `mutool trace`: the
// same fill, stroke and clip calls in the same order with the same winding
// rules and device coordinates (within 1e-3), and, at every text show that
// follows a positioning operator, the same text rendering matrix and glyph
// origin (within 0.01). Later glyphs of a show need the fonts' widths and
// are not compared here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "base/mem.h"
#include "content_dump.h"
#include "document/file/object_store.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"
#include "filters/stream_filter.h"
#include "fixture_pages.h"
#include "document/services/font_services.h"
#include "document/services/services.h"
#include "fonts/pdf_font.h"
#include "recording_device.h"
#include "render/content/content_parser.h"
#include "render/content/operator_table.h"
#include "render/replay/content_run.h"
#include "stub_font.h"
#include "test_support.h"

using namespace vex;
using namespace vex::rendertest;

namespace {

// Font entries need an object for Tf to select; the font classes are not
// needed to keep the text state.
class PlainFonts : public FontServices {
 public:
  // Neither argument is read, so a font entry with a damaged or unusual dictionary still yields an
  // object for Tf to select.
  PdfFontBase* loadFont(PdfDocument*, const PdfObject*) override { return new StubFont(); }
};

// One g element of the trace. The order of m is a, b, c, d, the same as the matrix compareText
// builds, so the two are compared entry by entry.
struct TraceGlyph {
  double x, y;     // device space
  double m[4];     // trm linear part in device space
};

struct TracePath {
  // The tag up to its underscore: "fill", "stroke" or "clip". It must be spelled as PathCall::kind
  // is, since comparePaths tests the strings for equality.
  std::string kind;
  bool nonzero = true;
  std::vector<Subpath> subpaths;
};

// One page of the trace. Paths and glyphs are kept in separate lists, each in trace order, so the
// order of a path call relative to a text show is not checked.
struct Trace {
  std::vector<TracePath> paths;
  std::vector<TraceGlyph> glyphs;
};

// The leading space and the trailing =" make the name match whole: "x" finds x="5" but not x1="5".
// A missing attribute gives "", which numbers turns into no values and atof into 0.
std::string attr(const std::string& line, const char* name) {
  const std::string key = std::string(" ") + name + "=\"";
  const size_t p = line.find(key);
  if (p == std::string::npos) return "";
  const size_t s = p + key.size();
  return line.substr(s, line.find('"', s) - s);
}

// Reads up to the first thing that is not a number. An empty string gives an empty vector, and the
// copy loops in parseTrace then leave the earlier matrix as it was.
std::vector<double> numbers(const std::string& s) {
  std::vector<double> v;
  std::istringstream in(s);
  double d;
  while (in >> d) v.push_back(d);
  return v;
}

// Points are row vectors, as in PDF: with t = {2, 0, 0, -2, 0, 100} the point (3, 4) goes to (6,
// 92).
void mapPoint(const double t[6], double x, double y, double* ox, double* oy) {
  *ox = t[0] * x + t[2] * y + t[4];
  *oy = t[1] * x + t[3] * y + t[5];
}

// Per page: the path and text events outside soft masks and tile cells.
// The tags checked before the depth test so that the closing one counts.
std::vector<Trace> parseTrace(const std::string& xml) {
  // The trace is read as lines, not as XML: only the first tag on a line is seen, so this relies
  // on mutool writing one element per line.
  std::vector<Trace> pages;
  std::istringstream in(xml);
  std::string line;
  // Points into a vector that grows, so it has to be set again right after each emplace_back on
  // tr.paths. While it is null, segment tags are ignored.
  TracePath* path = nullptr;
  // Both matrices live across lines because the values stand on outer elements: a g uses the trm
  // of its span and the transform of the text element around that.
  double t[6] = {1, 0, 0, 1, 0, 0}, trm[4] = {1, 0, 0, 1};
  int hiddenDepth = 0;
  while (std::getline(in, line)) {
    const size_t b = line.find('<');
    if (b == std::string::npos) continue;
    const std::string tag = line.substr(b + 1, line.find_first_of(" />", b + 1) - b - 1);
    // A page gets its entry even if nothing is drawn on it, which keeps the index here equal to
    // the page index in the file.
    if (tag == "page") pages.emplace_back();
    if (pages.empty()) continue;
    Trace& tr = pages.back();
    // Soft masks (graphics-state dictionaries are not applied here yet) and
    // tiling cells (the pattern painter's) are not this device's calls.
    if (tag == "clip_mask" || tag == "begin_tile") ++hiddenDepth;
    if (tag == "/clip_mask" || tag == "end_tile") --hiddenDepth;
    if (hiddenDepth > 0) continue;
    if (tag == "fill_path" || tag == "stroke_path" || tag == "clip_path") {
      const std::vector<double> m = numbers(attr(line, "transform"));
      for (int i = 0; i < 6 && i < static_cast<int>(m.size()); ++i) t[i] = m[i];
      tr.paths.emplace_back();
      path = &tr.paths.back();
      path->kind = tag.substr(0, tag.find('_'));
      // Only "eofill" means even-odd; an element with no winding attribute counts as nonzero.
      path->nonzero = attr(line, "winding") != "eofill";
    } else if (tag == "/fill_path" || tag == "/stroke_path" || tag == "/clip_path") {
      path = nullptr;
    } else if (path != nullptr && (tag == "moveto" || tag == "lineto" || tag == "curveto")) {
      // A segment after closepath starts a new subpath at the first point of the closed one, where
      // PDF puts the current point. After (0,0) (5,0) closepath, a lineto (9,9) gives a second
      // subpath (0,0) (9,9).
      if (tag == "moveto" || path->subpaths.empty() || path->subpaths.back().closed) {
        Subpath s;
        if (tag != "moveto" && !path->subpaths.empty()) s.points.push_back(path->subpaths.back().points.front());
        path->subpaths.push_back(s);
      }
      const char* names[3][2] = {{"x1", "y1"}, {"x2", "y2"}, {"x3", "y3"}};
      // A curve adds its two control points and its end point as three plain points, with no mark
      // that they belong to a curve.
      const int n = tag == "curveto" ? 3 : 1;
      for (int k = 0; k < n; ++k) {
        const double x = atof(attr(line, n == 3 ? names[k][0] : "x").c_str());
        const double y = atof(attr(line, n == 3 ? names[k][1] : "y").c_str());
        DevicePoint p;
        mapPoint(t, x, y, &p.x, &p.y);
        path->subpaths.back().points.push_back(p);
      }
    } else if (path != nullptr && tag == "closepath") {
      // Closing sets a flag and adds no point, so the start is not repeated at the end of the
      // list.
      if (!path->subpaths.empty()) path->subpaths.back().closed = true;
    } else if (tag.find("_text") != std::string::npos && tag[0] != '/') {
      const std::vector<double> m = numbers(attr(line, "transform"));
      for (int i = 0; i < 6 && i < static_cast<int>(m.size()); ++i) t[i] = m[i];
    } else if (tag == "span") {
      const std::vector<double> m = numbers(attr(line, "trm"));
      for (int i = 0; i < 4 && i < static_cast<int>(m.size()); ++i) trm[i] = m[i];
    } else if (tag == "g") {
      TraceGlyph g;
      mapPoint(t, atof(attr(line, "x").c_str()), atof(attr(line, "y").c_str()), &g.x, &g.y);
      // The linear part of trm times t. A 12 unit font, trm {12, 0, 0, 12}, under a flipping t of
      // {1, 0, 0, -1, 0, 792} gives {12, 0, 0, -12}.
      g.m[0] = trm[0] * t[0] + trm[1] * t[2];
      g.m[1] = trm[0] * t[1] + trm[1] * t[3];
      g.m[2] = trm[2] * t[0] + trm[3] * t[2];
      g.m[3] = trm[2] * t[1] + trm[3] * t[3];
      tr.glyphs.push_back(g);
    }
  }
  return pages;
}

// The tolerance holds for each axis on its own and includes the limit itself.
bool near(const DevicePoint& a, const DevicePoint& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// Same points in order, or for closed figures the same cycle from another
// start or in the other direction (re starts at another corner than
// mutool's record of it).
bool samePoints(const std::vector<DevicePoint>& a, const std::vector<DevicePoint>& b) {
  if (a.size() != b.size()) return false;
  const size_t n = a.size();
  // Tries every start s, first forward and then backward. With four points, s = 1 and dir = 1,
  // points 0 1 2 3 of a are held against 1 0 3 2 of b. The closed flag is not consulted.
  for (int dir = 0; dir < 2; ++dir) {
    for (size_t s = 0; s < n; ++s) {
      bool same = true;
      for (size_t i = 0; same && i < n; ++i) {
        const size_t j = dir == 0 ? (s + i) % n : (s + n - i) % n;
        same = near(a[i], b[j], 1e-3);
      }
      if (same) return true;
    }
    // With one or two points the forward starts already cover both directions.
    if (n < 3) break;
  }
  return false;
}

// Goes through PathCall so that both sides of a failure message are printed by the same describe.
std::string describeTrace(const TracePath& p) {
  PathCall c;
  c.kind = p.kind;
  c.nonzero = p.nonzero;
  c.subpaths = p.subpaths;
  return describe(c);
}

// Returns "" when the lists agree and otherwise a description of the first difference, which the
// test compares with "".
std::string comparePaths(const std::vector<PathCall>& ours, const std::vector<TracePath>& theirs) {
  std::vector<const PathCall*> kept;
  for (const PathCall& c : ours) {
    // Calls of ours without a single point are left out before counting. The call number in a
    // message is therefore an index into the kept calls, not into dev.paths.
    size_t points = 0;
    for (const Subpath& s : c.subpaths) points += s.points.size();
    if (points > 0) kept.push_back(&c);
  }
  if (kept.size() != theirs.size())
    return "path calls " + std::to_string(kept.size()) + " vs mutool " + std::to_string(theirs.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    const PathCall& a = *kept[i];
    const TracePath& b = theirs[i];
    // A stroke has no winding rule, so nonzero is compared only for fills and clips.
    bool same = a.kind == b.kind && (a.kind == "stroke" || a.nonzero == b.nonzero) &&
                a.subpaths.size() == b.subpaths.size();
    // Subpaths must come in the same order; only the points within one may start elsewhere or run
    // backward.
    for (size_t k = 0; same && k < a.subpaths.size(); ++k) same = samePoints(a.subpaths[k].points, b.subpaths[k].points);
    if (!same) return "call " + std::to_string(i) + "\n ours:   " + describe(a).substr(0, 400) + "\n mutool: " +
                      describeTrace(b).substr(0, 400);
  }
  return "";
}

// Shows whose first glyph position is known without font widths: those
// after BT, Td, TD, Tm, T*, and ' and " themselves.
void markFresh(const CompiledContent* c, std::map<const OperatorToken*, bool>* fresh) {
  static const char* positioning[] = {"BT", "Td", "TD", "Tm", "T*"};
  // Declared outside both loops, so it carries over from one chunk of operators to the next. It
  // starts false: a show before any positioning operator is not compared.
  bool f = false;
  for (const OperatorChunk* k = c->firstOperators; k != nullptr; k = k->next) {
    for (int32_t i = 0; i < k->count; ++i) {
      const char* name = kOperatorTable[k->tokens[i].op].name;
      for (const char* p : positioning)
        if (strcmp(name, p) == 0) f = true;
      if (strcmp(name, "'") == 0 || strcmp(name, "\"") == 0) f = true;
      if (strcmp(name, "Tj") == 0 || strcmp(name, "TJ") == 0 || strcmp(name, "'") == 0 || strcmp(name, "\"") == 0) {
        (*fresh)[&k->tokens[i]] = f;
        // The next show starts where this one's widths leave it. BT Tj Tj Td Tj is marked true,
        // false, true.
        f = false;
      }
    }
  }
}

// Fixed26 has 26 fraction bits, and 67108864 is 2 to the 26th.
double fx(Fixed26 v) { return static_cast<double>(v) / 67108864.0; }

std::string compareText(const std::vector<TextCall>& ours, const std::vector<TraceGlyph>& glyphs,
                        const std::map<const OperatorToken*, bool>& fresh, int* compared) {
  size_t next = 0;
  for (const TextCall& t : ours) {
    // Looked up by the token's address, so the compiled content that a call came from must still
    // be alive and must be the one markFresh saw.
    auto it = fresh.find(t.token);
    if (it == fresh.end() || !it->second) continue;
    // The first string and the TJ numbers before it.
    Fixed26 shift = 0;
    bool any = false;
    if (t.array) {
      for (int32_t i = 0; i < t.items->count && !any; ++i) {
        // Numbers are summed until the first string that is not empty. The factor 67108 is about a
        // thousandth in Fixed26: for [-200 (A)] at size 10 and scale 1 the shift is -2, and
        // subtracting it moves the glyph 2 to the right.
        const PdfObject& e = t.items->items[i];
        if (e.kind == KIND_STRING) any = e.length > 0;
        else if (e.kind == KIND_INT || e.kind == KIND_REAL)
          shift += fixedMul(fixedMul(e.kind == KIND_INT ? fixedFromInt(e.intValue) : e.real,
                                     fixedMul(t.fontSize, t.horizontalScale)),
                            67108);
      }
    } else {
      any = t.string->length > 0;
    }
    // A show without any characters leaves no glyph in the trace to look for.
    if (!any) continue;
    double tm[6] = {fx(t.textToDevice.a), fx(t.textToDevice.b), fx(t.textToDevice.c),
                    fx(t.textToDevice.d), fx(t.textToDevice.e), fx(t.textToDevice.f)};
    DevicePoint p;
    mapPoint(tm, fx(t.textX - shift), fx(t.textY + t.rise), &p.x, &p.y);
    // Horizontal scaling acts on the x row only: size 12 at scale 0.5 under an identity matrix
    // gives {6, 0, 0, 12}.
    const double hs = fx(t.fontSize) * fx(t.horizontalScale), fs = fx(t.fontSize);
    const double m[4] = {hs * tm[0], hs * tm[1], fs * tm[2], fs * tm[3]};
    size_t k = next;
    // Glyphs that do not match are passed over, since the trace also holds the later glyphs of
    // each show and the shows that are not fresh.
    for (; k < glyphs.size(); ++k) {
      const TraceGlyph& g = glyphs[k];
      bool same = std::fabs(g.x - p.x) <= 0.01 && std::fabs(g.y - p.y) <= 0.01;
      for (int i = 0; same && i < 4; ++i) same = std::fabs(g.m[i] - m[i]) <= 0.01;
      if (same) break;
    }
    if (k == glyphs.size()) {
      char b[200];
      snprintf(b, sizeof b, "no glyph at (%g %g) with trm %g %g %g %g after glyph %zu", p.x, p.y, m[0], m[1], m[2],
               m[3], next);
      return b;
    }
    // Searching on from the match keeps the shows in trace order and lets a glyph serve one show
    // at most.
    next = k + 1;
    ++*compared;
  }
  return "";
}

// Forms as mutool runs them: the form matrix, a clip to the BBox, the
// content with the form's own resources (or the caller's), the state back.
struct FormRunner {
  FixtureFile* file;
  std::map<const OperatorToken*, bool>* fresh;
  // Compiled forms are held until the runner goes away, because the keys in fresh and the tokens
  // in the recorded text calls point into them after the form has been replayed.
  std::vector<CompiledContent*> kept;
  ~FormRunner() {
    for (CompiledContent* c : kept) {
      freeCompiledContent(c);
      delete c;
    }
  }
  void operator()(RecordingDevice* dev, FormXObject* form, PdfResources* callerRes) {
    if (form == nullptr || form->value.kind != KIND_STREAM || dev->top == nullptr) return;
    PdfDocument* doc = file->doc();
    const PdfDict* d = &form->value.stream->dict;
    Matrix m = MATRIX_IDENTITY;
    const PdfObject* mv = dictFind(d, "Matrix");
    // Without an array of six entries the matrix stays the identity.
    if (mv != nullptr && mv->kind == KIND_ARRAY && mv->array->count == 6) {
      // Walks the six fields from a on as an array, so it depends on Matrix holding them side by
      // side in PDF order. An entry that is not a number becomes 0.
      Fixed26* e = &m.a;
      for (int i = 0; i < 6; ++i) {
        const PdfObject& v = mv->array->items[i];
        e[i] = v.kind == KIND_INT ? fixedFromInt(v.intValue) : v.kind == KIND_REAL ? v.real : 0;
      }
    }
    // A form without a BBox of four entries keeps this zero rectangle and is still clipped to it.
    FixedRect box = {0, 0, 0, 0};
    const PdfObject* bv = dictFind(d, "BBox");
    if (bv != nullptr && bv->kind == KIND_ARRAY && bv->array->count == 4) {
      Fixed26* e = &box.x0;
      for (int i = 0; i < 4; ++i) {
        const PdfObject& v = bv->array->items[i];
        e[i] = v.kind == KIND_INT ? fixedFromInt(v.intValue) : v.kind == KIND_REAL ? v.real : 0;
      }
    }
    CompiledContent* c = new CompiledContent();
    kept.push_back(c);
    StreamFilter* reader = doc->openStreamReader(form->value.stream);
    compileContentStreams(&reader, 1, c, nullptr);
    delete reader;
    // Every form starts as not fresh, so its text must be positioned by its own operators before
    // it is compared.
    markFresh(c, fresh);
    GState* saved = dev->top;
    GState* s = static_cast<GState*>(memAlloc(sizeof(GState)));
    s->init(saved, nullptr);
    dev->top = s;
    // The matrix goes in before the clip because the BBox is given in form space.
    concatCtm(dev, &m);
    PathData clip;
    pathInit(clip);
    appendRectToPath(clip, box);
    dev->clipPath(&clip, 1);
    pathReset(clip);
    // Declared outside the block that fills it, since res may point to it until the replay is
    // over.
    PdfResources own;
    PdfResources* res = callerRes;
    const PdfObject* rv = dictFind(d, "Resources");
    if (rv != nullptr) {
      own.bind(doc, rv);
      own.loadResources(doc);
      res = &own;
    }
    ContentRun r;
    r.nested = 1;
    r.content = c;
    r.resources = res;
    r.device = dev;
    replayContent(&r);
    // Puts the caller's state back on top, so the form's matrix and clip do not reach what the
    // page draws next.
    dev->replaceStateStack(saved);
  }
};

}  // namespace

TEST(TraceOracle, DeviceCallsMatchMutool) {
  if (!testsupport::haveTool("mutool")) GTEST_SKIP() << "mutool missing";
  // Declared before the engine, which is given its address, so that it is destroyed after it.
  PlainFonts fonts;
  EngineContext engine;
  engine.services.install(&fonts);
  int pages = 0, pathCalls = 0, texts = 0;
  for (const std::string& path : contentFixtures()) {
    std::string xml;
    ASSERT_EQ(testsupport::runCommand("mutool trace " + testsupport::shellQuote(path) + " 2>/dev/null", &xml), 0);
    const std::vector<Trace> trace = parseTrace(xml);
    FixtureFile file;
    ASSERT_EQ(file.open(path.c_str(), &engine), OPEN_OK) << path;
    const int32_t n = file.pageCount();
    // Must hold before the loop, which indexes trace by page number.
    ASSERT_EQ(static_cast<size_t>(n), trace.size()) << path;
    for (int32_t i = 0; i < n; ++i) {
      PdfPage* page = file.takePage(i);
      // Owns the tokens that fresh and dev.texts refer to, so it is freed only after compareText.
      CompiledContent c;
      ASSERT_EQ(compilePageContents(&file, page, &c), 0);
      std::map<const OperatorToken*, bool> fresh;
      markFresh(&c, &fresh);
      PdfResources res;
      res.bind(file.doc(), dictFind(&page->dict, "Resources"));
      res.loadResources(file.doc());
      RecordingDevice dev;
      FormRunner forms{&file, &fresh, {}};
      // Captures forms by reference; forms has to outlive the replay below.
      dev.formRunner = [&forms](RecordingDevice* d, FormXObject* f, PdfResources* r) { forms(d, f, r); };
      ContentRun run;
      run.content = &c;
      run.resources = &res;
      run.device = &dev;
      // mutool's device space: the page flipped to a top-left origin.
      const PdfObject* mb = dictFind(&page->dict, "MediaBox");
      // The top edge of the page becomes y = 0: on [0 0 612 792] a point at y = 700 lands at 92.
      const Fixed26 height = mb != nullptr && mb->kind == KIND_ARRAY && mb->array->count == 4
                                 ? (mb->array->items[3].kind == KIND_INT ? fixedFromInt(mb->array->items[3].intValue)
                                                                          : mb->array->items[3].real)
                                 : 0;
      run.matrix = {FIXED26_ONE, 0, 0, -FIXED26_ONE, 0, height};
      EXPECT_EQ(replayContent(&run), 0) << path;
      EXPECT_EQ(comparePaths(dev.paths, trace[static_cast<size_t>(i)].paths), "") << path << " page " << i;
      int compared = 0;
      EXPECT_EQ(compareText(dev.texts, trace[static_cast<size_t>(i)].glyphs, fresh, &compared), "")
          << path << " page " << i;
      pathCalls += static_cast<int>(dev.paths.size());
      texts += compared;
      freeCompiledContent(&c);
      file.dropPage(page);
      ++pages;
    }
  }
  std::cout << pages << " pages, " << pathCalls << " path calls, " << texts << " text origins compared\n";
  // Without this a run in which no show was marked fresh would pass with nothing compared.
  EXPECT_GT(texts, 50);
}
