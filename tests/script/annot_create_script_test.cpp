// Doc.addAnnot: one table of scripts over the kinds, their defaults and the
// edge cases (each script checks what the new Annot object reads and
// throws on a difference), then what the page's list holds afterwards as
// the engine reads it back, the paths of the vertex and ink kinds, and the
// page references, which are back at their start after every run.
#include <gtest/gtest.h>

#include <string>

#include "annots/pdf_annot.h"
#include "api/page_annot_geometry_api.h"
#include "api/page_annots_api.h"
#include "api/page_handle.h"
#include "document/pages/pdf_page.h"
#include "forms_test_support.h"
#include "script/script_annot.h"
#include "script_doc_test_support.h"
#include "script_test_support.h"
#include "test_support.h"

namespace vex {
namespace {

// Helpers every script of the table may use.
const char* kPrelude =
    "function eq(got, want, what) { if (got !== want) throw what + ': ' + got + ' !== ' + want; }\n"
    "function near(got, want, what) {\n"
    "  if (got.length !== want.length) throw what + ': ' + got + ' !== ' + want;\n"
    "  for (var i = 0; i < want.length; i++) if (Math.abs(got[i] - want[i]) > 1e-3) throw what + ': ' + got + ' !== ' + want;\n"
    "}\n"
    "function none(a, what) { if (a !== null && a.type !== undefined) throw what + ': made ' + a.type; }\n";

// The engine of the library (the annotation classes installed), with the
// annotation font when DejaVu Sans is there (a FreeText's text needs it).
const EngineContext* libraryEngine() {
  const EngineContext* withFont = formtest::formsFontEngine();
  return withFont != nullptr ? withFont : formtest::formsEngine();
}

// pages5.pdf on that engine, writable.
struct PagesDoc {
  PagesDoc() {
    std::vector<uint8_t> bytes;
    testsupport::readFile(testsupport::fixturePath("script/pages5.pdf"), bytes);
    opened = std::make_unique<OpenedHandle>(std::string(bytes.begin(), bytes.end()), 1, true, libraryEngine());
    opened->handle->writable = 1;
  }
  DocHandle* get() { return opened->handle.get(); }
  std::unique_ptr<OpenedHandle> opened;
};

ScriptRunResult run(PagesDoc& doc, const std::string& script, AnsweringHost& host,
                    const ScriptRunOptions& options = {}) {
  return runDocumentScript(doc.get(), script.data(), script.size(), &host, libraryEngine(), options);
}

// What the pages hold beyond the tree's own reference: references and
// content loads, summed over the pages ("0 0" once every Annot object and
// refused creation has given back what it took).
std::string pageHolds(DocHandle* doc) {
  return std::to_string(extraPageReferences(doc)) + " " + std::to_string(pageContentLoads(doc));
}

struct Case {
  const char* name;
  std::string script;
  const char* page0;  // the type names of page 0's list afterwards
  const char* page2;  // and of page 2 (rotated)
  const char* uncaught = nullptr;  // the text of an error the script ends with
};

// The type names of a page's annotations in list order, joined by ','.
std::string typesOn(DocHandle* doc, int32_t index) {
  PdfPage* page = doc->getPage(index);
  if (page == nullptr) return "?";
  loadPageContent(doc, page, nullptr);
  std::string out;
  const int32_t n = apiGetAnnotCount(doc, page);
  for (int32_t i = 0; i < n; i++) {
    PdfAnnotBase* a = apiGetAnnot(doc, page, i);
    out += (i > 0 ? "," : "") + std::string(a != nullptr ? annotTypeName(a->annotType()) : "null");
  }
  releasePageContent(doc, page);
  doc->releasePage(page);
  return out;
}

const Case kCases[] = {
    // ---- Kinds and their defaults ----
    {"squareDefaults",
     "var a = addAnnot({type: 'Square'}); eq(a.type, 'Square', 'type'); eq(a.doc, this, 'doc');"
     "near(a.strokeColor.slice(1), [1, 0, 0], 'stroke'); eq(a.strokeColor[0], 'RGB', 'space');"
     "eq(a.fillColor.join(), 'T', 'fill'); eq(a.width, 1, 'width'); eq(a.opacity, 1, 'opacity');",
     "Square", ""},
    {"typeWithoutCase",
     "eq(addAnnot({type: 'circle'}).type, 'Circle', 'circle'); eq(addAnnot({type: 'HIGHLIGHT', quads: [0, 10, 10, 10, 0, 0, 10, 0]}).type, 'Highlight', 'h');",
     "Circle,Highlight", ""},
    {"otherNamesMakeNothing",
     "['FileAttachment', 'Sound', 'Caret', 'Widget', 'Squar', '', null].forEach(function (t) {"
     "  eq(addAnnot({type: t}), null, t); });"
     "eq(addAnnot({type: 'Text'}).type, 'Text', 'Text'); eq(addAnnot({type: 'text'}).type, 'Text', 'text');"
     "eq(addAnnot({}).type, 'Text', 'absent'); eq(addAnnot({type: 'Squ\\u0000are'}), null, 'nul');",
     "Text,Text,Text", ""},
    {"polyLineIsAPolyLine",
     "var a = addAnnot({type: 'PolyLine', vertices: [[0, 0, 10, 10, 20, 0]]}); eq(a.type, 'PolyLine', 'type');"
     "eq(a.arrowBegin, '', 'no line getters');",
     "PolyLine", ""},
    {"polygon", "eq(addAnnot({type: 'Polygon', vertices: [[0, 0, 10, 10, 20, 0]]}).type, 'Polygon', 'type');",
     "Polygon", ""},
    {"lineWithEndings",
     "var a = addAnnot({type: 'Line', points: [10, 10, 100, 50, 7, 7], arrowBegin: 'OpenArrow', arrowEnd: 'closedarrow'});"
     "eq(a.type, 'Line', 'type'); eq(a.arrowBegin, 'OpenArrow', 'begin'); eq(a.arrowEnd, 'None', 'names match exactly');",
     "Line", ""},
    {"freeText",
     "var a = addAnnot({type: 'FreeText', rect: [20, 20, 220, 80], textSize: 18, width: 2});"
     "eq(a.type, 'FreeText', 'type'); eq(a.textSize, 18, 'size'); near(a.rect, [20, 20, 220, 80], 'rect');",
     "FreeText", ""},
    {"stampDraftByDefault",
     "eq(addAnnot({type: 'Stamp', rect: [0, 0, 100, 50]}).AP, 'Draft', 'default');"
     "eq(addAnnot({type: 'Stamp', rect: [0, 0, 100, 50], AP: 'approved'}).AP, 'Approved', 'named');"
     "eq(addAnnot({type: 'Stamp', rect: [0, 0, 100, 50], AP: 'Nonsense'}).AP, 'Draft', 'unknown');",
     "Stamp,Stamp,Stamp", ""},
    {"textNoteIcon",
     "var a = addAnnot({type: 'Text', point: [100, 200], noteIcon: 'Key'}); eq(a.noteIcon, 'Key', 'icon');"
     "eq(addAnnot({type: 'Text', noteIcon: 'key'}).noteIcon, 'Note', 'exact names');",
     "Text,Text", ""},
    {"inkStrokes", "eq(addAnnot({type: 'Ink', gestures: [[10, 10, 20, 20, 30, 10], [40, 40, 50, 50]]}).type, 'Ink', 'ink');",
     "Ink", ""},
    {"otherPage",
     "var a = addAnnot({type: 'Square', page: 2, rect: [10, 20, 60, 90]}); eq(a.page, 2, 'page');"
     "near(a.rect, [10, 20, 60, 90], 'rect on the rotated page');",
     "", "Square"},
    // ---- Markups: one quadrilateral is enough ----
    {"markupOneQuad",
     "['Highlight', 'Underline', 'Squiggly', 'StrikeOut'].forEach(function (t) {"
     "  eq(addAnnot({type: t, quads: [0, 10, 10, 10, 0, 0, 10, 0]}).type, t, t); });"
     "eq(addAnnot({type: 'Highlight', quads: [0, 10, 10, 10, 0, 0, 10, 0, 0, 30, 10, 30, 0, 20, 10, 20]}).type, 'Highlight', 'two');",
     "Highlight,Underline,Squiggly,StrikeOut,Highlight", ""},
    {"tooFewPointsAddNothing",
     "var a = addAnnot({type: 'Line', points: [0, 0]}); eq(a.type, undefined, 'line'); eq(a.doc, this, 'doc');"
     "eq(Object.keys(a).join(), 'doc', 'an empty object');"
     "eq(addAnnot({type: 'Highlight', quads: [0, 10, 10, 10, 0, 0, 10]}).type, undefined, 'seven numbers');"
     "eq(addAnnot({type: 'Underline'}).type, undefined, 'no quads');",
     "", ""},
    // ---- Nothing added: null, and nothing else is taken ----
    {"refusedCreationIsNull",
     "eq(addAnnot({type: 'Square'}).type, 'Square', 'first');"
     "eq(addAnnot({type: 'Ink'}), null, 'no strokes'); eq(addAnnot({type: 'Ink', gestures: [[], [7]]}), null, 'no whole pair');",
     "Square", ""},
    {"pageOutsideTheDocument",
     "eq(addAnnot({type: 'Square', page: 5}), null, 'past the end'); eq(addAnnot({type: 'Circle', page: -1}), null, 'negative');"
     "eq(addAnnot({type: 'Line', page: 2147483647, points: [0, 0, 1, 1]}), null, 'huge');"
     "eq(addAnnot({type: 'Text', page: NaN}).page, 0, 'NaN is the default');",
     "Text", ""},
    {"argumentsOtherThanOneObject",
     "eq(addAnnot(), null, 'none'); eq(addAnnot('Square'), null, 'string');"
     "eq(addAnnot({type: 'Square'}, 1), null, 'two'); eq(addAnnot(null), null, 'null');",
     "", ""},
    // A new Highlight is opaque unless the script says otherwise (it used to
    // be saved with CA 0: invisible); without a fill colour it takes the
    // stroke colour.
    {"highlightIsOpaque",
     "var q = [0, 10, 10, 10, 0, 0, 10, 0];"
     "var h = addAnnot({type: 'Highlight', quads: q}); eq(h.opacity, 1, 'default');"
     "near(h.fillColor.slice(1), [1, 0, 0], 'stroke colour');"
     "var y = addAnnot({type: 'Highlight', quads: q, fillColor: ['RGB', 1, 1, 0]}); eq(y.opacity, 1, 'fill given');"
     "near(y.fillColor.slice(1), [1, 1, 0], 'fill');"
     "eq(Math.round(addAnnot({type: 'Highlight', quads: q, fillColor: ['RGB', 1, 1, 0], opacity: 128}).opacity * 255),"
     "   128, 'told');",
     "Highlight,Highlight,Highlight", ""},
    // ---- Numbers: NaN and out of range keep the default; opacity clamps ----
    {"opacityIsAnAlphaByte",
     "eq(Math.round(addAnnot({type: 'square', opacity: 128}).opacity * 255), 128, '128');"
     "eq(addAnnot({type: 'Square', opacity: 0.5}).opacity, 0, 'truncated');"
     "eq(addAnnot({type: 'Square', opacity: 300}).opacity, 1, 'clamped high');"
     "eq(addAnnot({type: 'Square', opacity: 1e300}).opacity, 1, 'huge');"
     "eq(addAnnot({type: 'Square', opacity: NaN}).opacity, 1, 'NaN');"
     "eq(addAnnot({type: 'Square', opacity: -5}).strokeColor.join(), 'T', 'clamped low');",
     "Square,Square,Square,Square,Square,Square", ""},
    {"numbersOutOfRange",
     "var a = addAnnot({type: 'Square', width: NaN, rect: [NaN, 20, 1e300, 120]});"
     "eq(a.width, 1, 'width'); near(a.rect, [10, 20, 110, 120], 'rect');"
     "eq(addAnnot({type: 'Circle', width: -3}).width, 1, 'negative width');"
     "eq(addAnnot({type: 'Circle', width: 1e30}).width, 1, 'width past Fixed26');"
     "eq(addAnnot({type: 'FreeText', rect: [0, 0, 100, 40], textSize: Infinity}).textSize, 12, 'size');",
     "Square,Circle,Circle,FreeText", ""},
    {"colors",
     "var a = addAnnot({type: 'Circle', strokeColor: ['G', 0.5], fillColor: ['RGB', 0, 0, 1]});"
     "near(a.strokeColor.slice(1), [127 / 255, 127 / 255, 127 / 255], 'gray');"
     "eq(a.fillColor.join(), 'T', 'the fill keeps its alpha 0');"
     "var w = addAnnot({type: 'Circle', fillColor: ['CMYK', 0, 0, 0, 0]}).fillColor;"
     "if (w[0] !== 'RGB' || !(w[1] > 0.99 && w[2] > 0.99 && w[3] > 0.99)) throw 'cmyk white, opaque: ' + w;",
     "Circle,Circle", ""},
    // ---- Shared properties ----
    {"sharedTexts",
     "var a = addAnnot({type: 'Square', author: 'Ann', contents: 'C \\uD83D\\uDE00', subject: 5, name: 'n1'});"
     "eq(a.author, 'Ann', 'author'); eq(a.contents, 'C \\uD83D\\uDE00', 'contents'); eq(a.subject, '5', 'subject');"
     "eq(a.name, 'n1', 'name');",
     "Square", ""},
    {"sharedFlags",
     "var a = addAnnot({type: 'Circle', lock: true, hidden: 1, readonly: true});"
     "eq(a.lock, true, 'lock'); eq(a.hidden, true, 'hidden'); eq(a.readOnly, true, 'readonly');"
     "var b = addAnnot({type: 'Circle', readOnly: true, lock: false}); eq(b.readOnly, false, 'readOnly is not read');"
     "eq(b.lock, false, 'false changes nothing');",
     "Circle,Circle", ""},
    // ---- Sizes from scripts: bounded before anything is walked ----
    {"hugeArraysRefused",
     "eq(addAnnot({type: 'Polygon', vertices: {length: 4294967295}}), null, 'strokes');"
     "eq(addAnnot({type: 'Ink', gestures: [{length: 1e15}]}), null, 'points');"
     "eq(addAnnot({type: 'Ink', gestures: [{length: 1048576}, {length: 1048578}]}), null, 'points summed');"
     "eq(addAnnot({type: 'Highlight', quads: {length: 9007199254740991}}), null, 'quads');"
     "none(addAnnot({type: 'Line', points: {length: 1e300}}), 'line points');",
     "", ""},
    {"holesAreLeftOut",
     "var v = [[0, 0, 10, 10]]; v[2] = [20, 0, 30, 10, 40, 0];"
     "eq(addAnnot({type: 'PolyLine', vertices: v}).type, 'PolyLine', 'vertices');"
     "eq(addAnnot({type: 'Ink', gestures: [[5, 5, 6, 6], , 'text', 7, [8, 8]]}).type, 'Ink', 'gestures');",
     "PolyLine,Ink", ""},
    // ---- Calls and errors ----
    {"bareCallAndOtherDocuments",
     "var f = addAnnot; eq(f({type: 'Square'}).doc, this, 'bare');"
     "var d = extractPages({nStart: 2, nEnd: 3}); var a = d.addAnnot({type: 'Circle', page: 1});"
     "eq(a.doc, d, 'doc'); eq(a.type, 'Circle', 'type'); d.closeDoc();",
     "Square", ""},
    {"throwingGetterLeavesNothing",
     "addAnnot({type: 'Ink', gestures: [[1, 2, {valueOf: function () { throw 'boom'; }}, 4]]});", "", "", "boom"},
    {"throwingPageGetter",
     "addAnnot({type: 'Square', get page() { throw 'page'; }});", "", "", "page"},
    {"throwingTextGetter",
     "addAnnot({type: 'Polygon', vertices: [[0, 0, 5, 5, 9, 0]], subject: {toString: function () { throw 'text'; }}});",
     "", "", "text"},
};

TEST(AnnotCreateScript, Table) {
  for (const Case& c : kCases) {
    PagesDoc doc;
    ASSERT_NE(doc.get(), nullptr);
    AnsweringHost host;
    const ScriptRunResult r = run(doc, std::string(kPrelude) + c.script, host);
    if (c.uncaught == nullptr) {
      EXPECT_EQ(r, ScriptRunResult::ok) << c.name << ": " << host.log();
    } else {
      EXPECT_EQ(r, ScriptRunResult::uncaught) << c.name;
      ASSERT_FALSE(host.calls.empty()) << c.name;
      EXPECT_EQ(host.calls.back().text, c.uncaught) << c.name;
    }
    EXPECT_EQ(pageHolds(doc.get()), "0 0") << c.name;
    EXPECT_EQ(typesOn(doc.get(), 0), c.page0) << c.name;
    EXPECT_EQ(typesOn(doc.get(), 2), c.page2) << c.name;
  }
}

// Every annotation kind's name, with props a script means and with hostile
// ones: the answer is an Annot object of the asked kind (its type and
// getProps there), null, or for a Line or markup of too few points the
// empty object with "doc"; never an annotation of another kind. What the
// page holds afterwards is only what was asked for.
TEST(AnnotCreateScript, EveryKindNameAnswersItsKindOrNothing) {
  struct KindCase {
    const char* type;
    const char* sound;  // props that make it, or null for a kind no creator makes
  };
  const KindCase kinds[] = {
      {"Text", "{point: [50, 60]}"},
      {"FreeText", "{rect: [10, 10, 200, 60], textSize: 14}"},
      {"Line", "{points: [10, 10, 100, 50]}"},
      {"Square", "{rect: [10, 10, 60, 60]}"},
      {"Circle", "{rect: [10, 10, 60, 60]}"},
      {"Polygon", "{vertices: [[0, 0, 10, 10, 20, 0]]}"},
      {"PolyLine", "{vertices: [[0, 0, 10, 10, 20, 0]]}"},
      {"Highlight", "{quads: [0, 10, 10, 10, 0, 0, 10, 0]}"},
      {"Underline", "{quads: [0, 10, 10, 10, 0, 0, 10, 0]}"},
      {"Squiggly", "{quads: [0, 10, 10, 10, 0, 0, 10, 0]}"},
      {"StrikeOut", "{quads: [0, 10, 10, 10, 0, 0, 10, 0]}"},
      {"Stamp", "{rect: [0, 0, 100, 50], AP: 'Approved'}"},
      {"Ink", "{gestures: [[10, 10, 20, 20]]}"},
      {"Caret", nullptr},        {"Popup", nullptr},      {"FileAttachment", nullptr}, {"Sound", nullptr},
      {"Movie", nullptr},        {"Widget", nullptr},     {"Screen", nullptr},         {"PrinterMark", nullptr},
      {"TrapNet", nullptr},      {"Watermark", nullptr},  {"3D", nullptr},             {"Redact", nullptr},
      {"RichMedia", nullptr},    {"Projection", nullptr}, {"Link", nullptr},
  };
  // Wrong types, non-finite and huge numbers, array-likes and objects
  // where arrays and texts belong.
  const char* const hostile[] = {
      "{points: 'abcdefgh', quads: 'abcdefghijklmnop', rect: 'x', width: 'w', point: {}, vertices: 'xyz',"
      " gestures: 'q', AP: {}, noteIcon: [], page: '0'}",
      "{points: [NaN, NaN, Infinity, -Infinity], quads: [NaN, 1e300, -1e300, Infinity, 0, 0, 0, 0],"
      " rect: [NaN, NaN, NaN, NaN], width: -1, vertices: [[NaN, 1e300, 3, 4, 5, 6]], gestures: [[1e300, NaN, 3, 4]]}",
      "{points: [1e300, 1e300, -1e300, -1e300], quads: [1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300],"
      " rect: [1e300, 1e300, -1e300, -1e300], width: 1e300, textSize: -5, opacity: -1e300}",
      "{points: {length: 4, 0: 1, 1: 2, 2: 3, 3: 4}, quads: {length: 8}, rect: [5, 5, 5, 5], vertices: [[]],"
      " gestures: [{}], point: [1e300, -1e300]}",
      "{points: [1, 1], quads: [1, 1, 1, 1], vertices: {length: -1}, gestures: {length: -1}}",
  };
  for (const KindCase& k : kinds) {
    for (int which = -1; which < static_cast<int>(std::size(hostile)); which++) {
      const bool sound = which < 0;
      if (sound && k.sound == nullptr) continue;
      PagesDoc doc;
      AnsweringHost host;
      const std::string props = sound ? k.sound : hostile[which];
      const std::string type = k.type;
      const bool pointLists = type == "Line" || type == "Highlight" || type == "Underline" || type == "Squiggly" ||
                              type == "StrikeOut";
      std::string check;
      if (k.sound == nullptr) {
        check = "eq(a, null, 'nothing made');";
      } else {
        check = std::string("var empty = a !== null && Object.keys(a).join() === 'doc';") +
                (sound ? "eq(a !== null && !empty, true, 'made');" : "") +
                (pointLists ? "" : "eq(empty, false, 'the empty object is for point lists');") +
                "if (a !== null && !empty) { eq(a.type, p.type, 'type'); eq(typeof a.getProps, 'function', 'getProps');"
                "  eq(a.getProps().type, p.type, 'props'); }";
      }
      const std::string script = std::string(kPrelude) + "var p = " + props + "; p.type = '" + type +
                                 "'; var a = addAnnot(p);" + check;
      EXPECT_EQ(run(doc, script, host), ScriptRunResult::ok) << k.type << " " << props << ": " << host.log();
      const std::string types = typesOn(doc.get(), 0);
      EXPECT_TRUE(types.empty() || types == k.type) << k.type << " " << props << ": " << types;
      EXPECT_EQ(pageHolds(doc.get()), "0 0") << k.type << " " << props;
    }
  }
}

// A FreeText takes its contents as the text it shows.
TEST(AnnotCreateScript, FreeTextContents) {
  if (formtest::formsFontEngine() == nullptr) GTEST_SKIP() << "DejaVu Sans is not installed";
  PagesDoc doc;
  AnsweringHost host;
  EXPECT_EQ(run(doc,
                std::string(kPrelude) +
                    "var a = addAnnot({type: 'FreeText', rect: [20, 20, 220, 80], contents: 'Hello \\u00e9', author: 'Me'});"
                    "eq(a.contents, 'Hello \\u00e9', 'contents'); eq(a.author, 'Me', 'author');",
                host),
            ScriptRunResult::ok)
      << host.log();
  EXPECT_EQ(pageHolds(doc.get()), "0 0");
}

// The nodes of a path as "m x y,l x y,q x y,h" (integers).
std::string nodes(const PathData* p) {
  if (p == nullptr) return "null";
  static const char* kTypes[] = {"m", "l", "q", "c", "h"};
  std::string out;
  for (int32_t i = 0; i < p->count; i++) {
    const PathNode& n = p->nodes[i];
    out += (i > 0 ? "," : "") + std::string(n.type >= 0 && n.type <= 4 ? kTypes[n.type] : "?");
    if (n.type != PATH_CLOSE) out += " " + std::to_string(fixedRound(n.x)) + " " + std::to_string(fixedRound(n.y));
  }
  return out;
}

// The paths the engine reads back from the new annotation's dictionary.
TEST(AnnotCreateScript, PathsReadBack) {
  struct PathCase {
    const char* script;
    PathData* (*read)(DocHandle*, PdfPage*, PdfAnnot*);
    const char* nodes;
  } cases[] = {
      {"addAnnot({type: 'PolyLine', vertices: [[0, 0, 10, 10, 20, 0]]})", apiGetAnnotPolylinePath,
       "m 0 0,l 10 10,l 20 0"},
      // The close is written as the first vertex again.
      {"addAnnot({type: 'Polygon', vertices: [[0, 0, 10, 10, 20, 0]]})", apiGetAnnotPolygonPath,
       "m 0 0,l 10 10,l 20 0,l 0 0,h"},
      // One point: a dot where it is, not a line to the origin.
      {"addAnnot({type: 'Ink', gestures: [[5, 5]]})", apiGetAnnotInkPath, "m 5 5,l 5 5"},
      {"addAnnot({type: 'Ink', gestures: [[5, 5], [9, 9, 9]]})", apiGetAnnotInkPath, "m 5 5,l 5 5,m 9 9,l 9 9"},
      // Holes, elements that are no arrays and arrays without a whole pair
      // are left out.
      {"addAnnot({type: 'Ink', gestures: [[5, 5, 6, 6], , 'ab', 3, [7], [8, 8]]})", apiGetAnnotInkPath,
       "m 5 5,l 6 6,m 8 8,l 8 8"},
      {"var v = [[0, 0, 10, 10]]; v[2] = [20, 0, 30, 10]; addAnnot({type: 'PolyLine', vertices: v})",
       apiGetAnnotPolylinePath, "m 0 0,l 10 10,l 20 0,l 30 10"},
  };
  for (const PathCase& c : cases) {
    PagesDoc doc;
    AnsweringHost host;
    ASSERT_EQ(run(doc, c.script, host), ScriptRunResult::ok) << c.script << host.log();
    PdfPage* page = doc.get()->getPage(0);
    loadPageContent(doc.get(), page, nullptr);
    ASSERT_EQ(apiGetAnnotCount(doc.get(), page), 1) << c.script;
    auto* annot = static_cast<PdfAnnot*>(apiGetAnnot(doc.get(), page, 0));
    PathData* path = c.read(doc.get(), page, annot);
    EXPECT_EQ(nodes(path), c.nodes) << c.script;
    if (path != nullptr) {
      pathReset(*path);
      delete path;
    }
    releasePageContent(doc.get(), page);
    doc.get()->releasePage(page);
    EXPECT_EQ(pageHolds(doc.get()), "0 0");
  }
}

// Allocations refused through a run that adds annotations of three kinds,
// in bursts of 16 (more than the engine's retries after collecting garbage)
// and every one from some point on (which ends in the fatal exit): whatever fails, the run ends, nothing leaks (LeakSanitizer) and the
// page references and content loads are back at their start.
TEST(AnnotCreateScript, RefusedAllocations) {
  const std::string script =
      "addAnnot({type: 'Polygon', vertices: [[0, 0, 10, 10, 20, 0]], author: 'a'});"
      "addAnnot({type: 'Ink', gestures: [[1, 1, 2, 2]], contents: 'c'});"
      "addAnnot({type: 'Highlight', quads: [0, 10, 10, 10, 0, 0, 10, 0]});";
  // The allocations of the run without refusals, counted.
  PagesDoc probe;
  AnsweringHost quiet;
  FailingAllocations none(0, 0);
  ScriptRunOptions counting;
  counting.allocObserver = &none;
  ASSERT_EQ(run(probe, script, quiet, counting), ScriptRunResult::ok) << quiet.log();
  const int64_t total = none.count();
  int outcomes[4] = {0, 0, 0, 0};
  // The last few hundred are the script's own (the heap's making comes first).
  for (int64_t at = total > 400 ? total - 400 : 1; at <= total; at += 7) {
    for (const int64_t refused : {int64_t{16}, FailingAllocations::kEveryLater}) {
      if (refused != 16 && at % 5 != 0) continue;  // the fatal exits: a sample
      PagesDoc doc;
      AnsweringHost host;
      FailingAllocations fail(at, refused);
      ScriptRunOptions options;
      options.allocObserver = &fail;
      const ScriptRunResult r = run(doc, script, host, options);
      outcomes[static_cast<int>(r)]++;
      EXPECT_EQ(pageHolds(doc.get()), "0 0") << "refusals from " << at << ", " << refused;
    }
  }
  // The sweep reached both ends: errors the script saw and the fatal exit.
  EXPECT_GT(outcomes[static_cast<int>(ScriptRunResult::uncaught)], 0);
  EXPECT_GT(outcomes[static_cast<int>(ScriptRunResult::fatal)], 0);
}

}  // namespace
}  // namespace vex
