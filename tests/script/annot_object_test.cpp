// Annot objects on tests/fixtures/script/annot_object.pdf (made by
// make_annot_object.py): the members by kind, getProps and setProps, the
// Doc members that hand them out, dead objects (destroy, removal, moves and
// a closed document through any object, with the sanitizers watching for
// use after free), hostile numbers and lengths, and the page references
// and content loads given back after every run, a refused allocation
// anywhere and the fatal exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/doc_handle.h"
#include "document/pages/pdf_page.h"
#include "forms/form_services_impl.h"
#include "script_doc_test_support.h"
#include "test_support.h"

namespace vex {
namespace {

// Drives scripts against a fixture document and judges them by how the run ends: a script checks
// its own values and throws on a difference, so a clean end means that its checks held. Tables of
// cases go through one runner, which gives each case a new document and afterwards counts what the
// pages still hold. The later tests need more than one run or another reader, so they call the
// script runner directly. The helpers below go in front of the scripts: eq compares through
// String(), so an array equals its comma-joined text, and rows that must tell null from other
// values use === or !== instead.
constexpr const char* kPrelude = R"JS(
  function A(n, p) { return getAnnot({nPage: p || 0, cName: n}); }
  function eq(a, b, what) { if (String(a) !== String(b)) throw what + ': ' + a + ' != ' + b; }
  function dead(f) {
    try { f(); } catch (e) { return e.name === 'DeadObjectError' && e.message === 'ERR:Object is dead'; }
    return false;
  }
  function byte(x) { return Math.round(x * 255); }
)JS";

// The engine with the annotation classes installed, as the library's own.
const EngineContext* annotEngine() {
  // Built on the first call and shared by all tests here. The services are installed before the
  // pointer is stored, so no caller sees a half-built engine. It is deliberately not deleted: the
  // static pointer keeps it reachable to the end of the process, longer than any document opened
  // on it.
  static EngineContext* engine = [] {
    auto* e = new EngineContext();
    installEngineServices(&e->services);
    return e;
  }();
  return engine;
}

// The fixture opened from memory with annotations, marked writable.
struct AnnotDoc {
  // The bytes go into the string by iterator range, not as a C string, because a PDF may hold zero
  // bytes that would cut it short. The handle is opened on the same engine that runAnnots later
  // passes to the script run.
  AnnotDoc() {
    std::vector<uint8_t> bytes;
    testsupport::readFile(testsupport::fixturePath("script/annot_object.pdf"), bytes);
    opened = std::make_unique<OpenedHandle>(std::string(bytes.begin(), bytes.end()), 1, true, annotEngine());
    opened->handle->writable = 1;
  }
  // A borrowed pointer, good only while this AnnotDoc lives.
  DocHandle* get() { return opened->handle.get(); }
  // Owns the open document. It is a pointer because the handle can only be built in the
  // constructor's body, once the file has been read.
  std::unique_ptr<OpenedHandle> opened;
};

// Runs one script to its end on an open document. The script is passed as pointer and length, so a
// temporary string is fine as an argument: it lives until the call returns. The options are left
// at their defaults except where a test hooks an allocation observer in.
ScriptRunResult runAnnots(DocHandle* doc, const std::string& script, AnsweringHost& host,
                      const ScriptRunOptions& options = {}) {
  return runDocumentScript(doc, script.data(), script.size(), &host, annotEngine(), options);
}

// One row of a table. The script is only the body: runTable puts kPrelude before it, so A, eq,
// dead and byte are there to use.
struct Case {
  // Appears in the failure messages only, to tell which row failed.
  const char* name;
  const char* script;
  const char* uncaught;  // the uncaught error's text, or null: the script ends well
};

// Runs each row as a script of its own and compares how it ended with what the row expects. The
// checks are EXPECT and not ASSERT, so one failing row does not hide the rows after it.
void runTable(const Case* cases, size_t count) {
  for (size_t i = 0; i < count; i++) {
    const Case& c = cases[i];
    // A new document for each row, since rows destroy, move and rename annotations that later rows
    // look up by name again. One removes 'sq', for example, and the next starts with A('sq').
    AnnotDoc doc;
    AnsweringHost host;
    const ScriptRunResult r = runAnnots(doc.get(), std::string(kPrelude) + c.script, host);
    // A null text means that the script must finish. A failed eq throws, which turns the result
    // into uncaught, and the host's log then shows the thrown text with the name of the failed
    // check.
    if (c.uncaught == nullptr) {
      EXPECT_EQ(r, ScriptRunResult::ok) << c.name << ": " << host.log();
    } else {
      EXPECT_EQ(r, ScriptRunResult::uncaught) << c.name;
      // back() on an empty list would be undefined behaviour, and the EXPECT above does not stop
      // the function.
      if (!host.calls.empty()) {
        // The error's text is expected as the last thing the host was told. For a dead object that
        // is the message alone, 'ERR:Object is dead', while the TypeError row expects the error's
        // name in front of its message.
        EXPECT_EQ(host.calls.back().text, c.uncaught) << c.name;
      }
    }
    // Counted after the run has returned but while the document is still open. Rows that end in an
    // error are held to the same zero, so a setter broken off while it was reading its argument
    // must have given back its page too.
    EXPECT_EQ(extraPageReferences(doc.get()), 0) << c.name;
    EXPECT_EQ(pageContentLoads(doc.get()), 0) << c.name;
  }
}

// The members by kind.
const Case kMembers[] = {
    {"typeNames",
     "eq(A('sq').type, 'Square', 'sq'); eq(A('unk').type, 'Unknown', 'unk'); eq(A('note').type, 'Text', 'note');"
     "eq(A('w').type, 'Widget', 'w'); eq(A('fa').type, 'FileAttachment', 'fa');"
     "var a = A('sq'); a.type = 'Circle'; a.seqNum = 5; eq(a.type, 'Square', 'type set'); eq(a.seqNum, 0, 'seqNum');",
     nullptr},
    {"plainDataKeepsNothing",
     "var a = A('sq'); eq(a.intent, 'FreeTextCallout', 'intent'); eq(a.points, '0,0,0,0', 'points');"
     "eq(a.creationDate, '1900-01-01 00:00:00', 'date'); a.intent = 'x'; eq(a.intent, 'x', 'plain');"
     "eq(A('sq').intent, 'FreeTextCallout', 'fresh'); eq(a.getStateInModel().length, 0, 'state');"
     "eq(a.transitionToState(7), 7, 'no own result'); if (a.transitionToState() !== a) throw 'this';"
     "for (var k in a) if (k.indexOf('hand') >= 0) throw 'slot ' + k;",
     nullptr},
    {"strokeAlphaZero", "var a = A('ca0'); eq(a.strokeColor, 'T', 'stroke'); eq(a.opacity, 0, 'opacity');", nullptr},
    {"colours",
     "var a = A('sq'); eq(a.strokeColor, 'RGB,1,0,0', 'stroke'); eq(a.fillColor, 'RGB,0,0,1', 'fill');"
     "a.fillColor = ['RGB', 0, 1, 0]; eq(a.fillColor, 'RGB,0,1,0', 'rgb'); a.strokeColor = ['g', 0];"
     "eq(a.strokeColor, 'RGB,0,0,0', 'gray'); a.fillColor = ['RGB', 2, -1, NaN]; eq(a.fillColor, 'RGB,1,0,0', 'clamped');"
     "a.fillColor = 'red'; eq(a.fillColor, 'T', 'not an array');",
     nullptr},
    {"opacity",
     "var a = A('sq'); a.opacity = 0.5; eq(byte(a.opacity), 127, 'half'); a.opacity = 1.5; eq(byte(a.opacity), 255, 'over');"
     "a.opacity = NaN; eq(byte(a.opacity), 255, 'NaN'); a.opacity = 'x'; eq(byte(a.opacity), 255, 'text');"
     "a.opacity = 0.2; eq(byte(a.opacity), 51, 'fifth'); a.opacity = Infinity; eq(byte(a.opacity), 255, 'inf');"
     "eq(a.strokeColor, 'RGB,1,0,0', 'colour kept');",
     nullptr},
    {"flags",
     "var h = A('hl'); eq(h.hidden, true, 'hidden'); eq(h.lock, true, 'lock'); h.hidden = 1; eq(h.hidden, false, '1 clears');"
     "h.hidden = true; eq(h.hidden, true, 'true sets'); h.lock = 'yes'; eq(h.lock, false, 'text clears');"
     "var s = A('sq'); eq(s.readOnly, false, 'ro'); s.readOnly = true; eq(s.readOnly, true, 'ro set');"
     "eq(A('sq').readOnly, true, 'fresh object');",
     nullptr},
    {"point",
     "var n = A('note'); eq(n.rect, '100,200,120,220', 'rect'); eq(n.point, '100,200', 'point'); n.point = [50, 60];"
     "eq(n.rect, '50,60,70,80', 'moved'); n.point = [5]; eq(n.rect, '5,0,25,20', 'missing y');"
     "n.point = [NaN, 1e300]; eq(n.rect, '0,0,20,20', 'hostile numbers count 0');"
     "var s = A('sq'); eq(s.point, '0,0', 'square'); eq(s.callout.length, 0, 'callout'); s.point = [1, 2];"
     "s.callout = [1, 2, 3, 4]; eq(s.rect, '100,100,200,200', 'square unchanged'); eq(s.callout.length, 0, 'still none');",
     nullptr},
    {"rect",
     "var s = A('sq'); s.rect = [0.1, 0.25, 50, 60]; var r = s.rect; eq(r[0], 6710886 / 67108864, 'single precision');"
     "eq(r.slice(1), '0.25,50,60', 'rest'); s.rect = [NaN, 1e30, 10, 20]; eq(s.rect, '0,0,10,20', 'hostile');"
     "s.rect = 5; eq(s.rect, '0,0,10,20', 'not an array');",
     nullptr},
    {"textSize",
     "var f = A('ft'); eq(f.textSize, 12, 'freetext'); f.textSize = 20; eq(f.textSize, 12, 'freetext unchanged');"
     "var w = A('w'); eq(w.textSize, 10, 'widget'); w.textSize = 12; eq(w.textSize, 12, 'widget set');"
     "w.textSize = NaN; w.textSize = 1e300; eq(w.textSize, 12, 'hostile'); eq(A('sq').textSize, 0, 'square');",
     nullptr},
    {"texts",
     "var s = A('sq'); eq(s.author, 'Ann', 'T'); eq(s.contents, 'a', 'Contents'); eq(s.subject, 'b', 'Subj');"
     "eq(s.name, 'sq', 'NM'); var bare = getAnnots({nPage: 0})[1];"
     "if (bare.name !== '' || bare.author !== '' || bare.contents !== '' || bare.subject !== '') throw 'bare';"
     "var l = A('link'); if (l.author !== null || l.contents !== null || l.subject !== null) throw 'link';"
     "l.author = 'x'; l.contents = 'y'; l.subject = 'z'; if (l.author !== null) throw 'link set';"
     "s.author = 'Zo\\u00eb \\uD83D\\uDE00'; eq(s.author, 'Zo\\u00eb \\uD83D\\uDE00', 'unicode');"
     "s.contents = 5; eq(s.contents, 'a', 'non-string'); s.subject = ''; eq(s.subject, '', 'empty removes');"
     "s.name = 'renamed'; eq(s.name, 'renamed', 'name'); if (A('renamed') === null || A('sq') !== null) throw 'by name';",
     nullptr},
    {"arrows",
     "var l = A('line'); eq(l.arrowBegin, 'OpenArrow', 'begin'); eq(l.arrowEnd, 'Circle', 'end');"
     "l.arrowBegin = 'Diamond'; eq(l.arrowBegin + l.arrowEnd, 'DiamondCircle', 'begin set');"
     "l.arrowEnd = 'bogus'; eq(l.arrowEnd, 'None', 'unknown'); l.arrowBegin = 3; eq(l.arrowBegin, 'None', 'number');"
     "var s = A('sq'); eq(s.arrowBegin + s.arrowEnd, '', 'square'); s.arrowBegin = 'Slash'; eq(s.arrowBegin, '', 'unchanged');",
     nullptr},
    {"icons",
     "var st = A('stamp'); eq(st.AP, 'Approved', 'stamp'); st.AP = 'draft'; eq(st.AP, 'Draft', 'no case');"
     "st.AP = 'Final'; st.AP = 5; eq(st.AP, 'Draft', 'non-string row 0');"
     "var fa = A('fa'); eq(fa.attachIcon, 'Graph', 'attach'); fa.attachIcon = 'tag'; eq(fa.attachIcon, 'Tag', 'tag');"
     "fa.attachIcon = 7; eq(fa.attachIcon, 'PushPin', 'pin');"
     "var n = A('note'); eq(n.noteIcon, 'Comment', 'note'); n.noteIcon = 'Key'; eq(n.noteIcon, 'Key', 'key');"
     "n.noteIcon = 'key'; eq(n.noteIcon, 'Note', 'exact');"
     "var s = A('sq'); eq(s.AP + s.attachIcon + s.noteIcon, '', 'other kinds'); s.AP = 'Draft'; s.noteIcon = 'Key';",
     nullptr},
    {"callout",
     "var f = A('ft'); eq(f.callout, '150,250,180,280,200,330', 'read'); f.callout = [1, 2, 3, 4, 5];"
     "eq(f.callout, '1,2,3,4', 'pairs'); f.callout = [1, 2, 3, 4, 5, 6, 7, 8]; eq(f.callout, '1,2,3,4', 'four points');"
     "f.callout = {length: 1e18}; eq(f.callout, '1,2,3,4', 'made-up length'); f.callout = {length: 4294967295};"
     "eq(f.callout, '1,2,3,4', 'longest array length'); var big = []; big[2e9] = 1; f.callout = big;"
     "eq(f.callout, '1,2,3,4', 'sparse'); f.callout = [NaN, 1e300, 7, 8, 9]; eq(f.callout, '0,0,7,8', 'hostile numbers');"
     "f.callout = []; eq(f.callout.length, 0, 'none');",
     nullptr},
    {"width",
     "var s = A('sq'); eq(s.width, 2, 'read'); s.width = 5; eq(s.width, 5, 'set'); s.width = 0; eq(s.width, 5, 'zero');"
     "s.width = NaN; s.width = 1e30; s.width = -1; s.width = 'x'; eq(s.width, 5, 'hostile');",
     nullptr},
    {"pageMove",
     "var a = A('sq'); eq(a.page, 0, 'start'); a.page = 2; eq(a.page, 2, 'moved'); if (A('sq') !== null) throw 'still 0';"
     "if (A('sq', 2) === null) throw 'not on 2'; eq(a.rect, '100,100,200,200', 'rect kept'); a.contents = 'after';"
     "eq(A('sq', 2).contents, 'after', 'same annotation'); a.page = 0; eq(a.page, 0, 'back');",
     nullptr},
    {"pageRefused",
     "var a = A('sq'); a.page = 7; a.page = -1; a.page = NaN; a.page = 1e10; a.page = 3; eq(a.page, 0, 'kept');"
     "eq(a.type, 'Square', 'alive'); var w = A('w'); w.page = 1; eq(w.page, 0, 'widget refused'); eq(w.type, 'Widget', 'alive');"
     "a.page = 0; eq(a.type, 'Square', 'same page');",
     nullptr},
};

TEST(AnnotObject, Members) { runTable(kMembers, std::size(kMembers)); }

// Dead objects: whoever removed, moved or closed, no member reaches the
// annotation again.
const Case kDead[] = {
    {"destroyThroughAnyObject",
     "var a = A('sq'), b = A('sq'), c = getAnnots({nPage: 0})[0]; eq(c.name, 'sq', 'same'); a.destroy();"
     "var n = 0; [a, b, c].forEach(function (o) {"
     "  [function () { return o.width; }, function () { return o.rect; }, function () { o.rect = [0, 0, 1, 1]; },"
     "   function () { return o.getProps(); }, function () { o.setProps({contents: 'x'}); },"
     "   function () { o.destroy(); }, function () { o.page = 1; }, function () { return o.contents; },"
     "   function () { o.callout = [1, 2, 3, 4]; }, function () { return o.getStateInModel(); }]"
     "  .forEach(function (f) { n += dead(f); }); });"
     "eq(n, 30, 'dead members'); if (A('sq') !== null) throw 'still there'; eq(getAnnots({nPage: 0}).length, 11, 'count');",
     nullptr},
    {"movedByAnotherObject",
     "var a = A('sq'), b = A('sq'); b.page = 1; if (!dead(function () { return a.width; })) throw 'a alive';"
     "eq(b.type, 'Square', 'b alive'); eq(b.page, 1, 'b page');",
     nullptr},
    {"deadAfterSetPropsMovedIt",
     "var a = A('sq'), b = A('sq'); b.setProps({page: 2}); if (!dead(function () { return a.width; })) throw 'a alive';"
     "eq(b.page, 2, 'moved'); eq(A('sq', 2).name, 'sq', 'found');",
     nullptr},
    {"gettersOfPropsDestroy",
     "var a = A('sq'); a.setProps({get contents() { A('sq').destroy(); return 'x'; }});", "ERR:Object is dead"},
    {"calloutElementsDestroy",
     "var f = A('ft'); var arr = [1, 2]; Object.defineProperty(arr, 2, {get: function () { A('ft').destroy(); return 3; }});"
     "arr[3] = 4; f.callout = arr;",
     "ERR:Object is dead"},
    {"setPropsCalloutElementsDestroy",
     "var f = A('ft'); var arr = [1, 2]; Object.defineProperty(arr, 2, {get: function () { f.destroy(); return 3; }});"
     "arr[3] = 4; f.setProps({callout: arr});",
     "ERR:Object is dead"},
    {"colourElementsDestroy",
     "var s = A('sq'); var c = ['RGB', 1]; Object.defineProperty(c, 2, {get: function () { s.destroy(); return 0; }});"
     "c[3] = 0; s.fillColor = c;",
     "ERR:Object is dead"},
    {"closedDocument",
     "var d = extractPages({nStart: 0, nEnd: 0}); var a = d.getAnnot(0, 'sq'); eq(a.type, 'Square', 'alive');"
     "if (a.doc !== d) throw 'doc'; d.closeDoc(); if (!dead(function () { return a.rect; })) throw 'after close';",
     nullptr},
    {"frozenObjectAndFinalizerCalledTwice",
     "var a = A('sq'); Object.freeze(a); a.page = 1; eq(a.page, 1, 'frozen moved'); eq(A('sq', 1).name, 'sq', 'found');"
     "var b = A('note'), c = A('note'); var fin = Duktape.fin(b); Object.freeze(b); fin(b); fin(b);"
     "if (!dead(function () { return b.rect; })) throw 'b alive'; eq(c.rect, '100,200,120,220', 'c');",
     nullptr},
    {"wrongThis",
     "var g = Object.getOwnPropertyDescriptor(A('sq'), 'rect').get; var ok = 0;"
     "[{}, this, bookmarkRoot, undefined].forEach(function (o) { try { g.call(o); } catch (e) { ok += e.name === 'TypeError'; } });"
     "eq(ok, 4, 'TypeError');",
     nullptr},
};

// In the first row three objects stand for one annotation and ten members are tried on each;
// dead() adds 1 for each right error, hence 30, and page 0 falls from 12 annotations to 11. The
// rows that expect an uncaught error run script code inside a setter: element 2 of the array is a
// getter that destroys the annotation while its argument is being read, so a setter must look
// again whether its object is alive after the last conversion and before it writes. A wrong
// receiver is a TypeError, not a dead object.
TEST(AnnotObject, Dead) { runTable(kDead, std::size(kDead)); }

// Doc.getAnnot and getAnnots.
const Case kDocMembers[] = {
    {"getAnnotForms",
     "if (getAnnot(0, 'sq').doc !== this || this.getAnnot({nPage: 0, cName: 'sq'}).doc !== this) throw 'doc';"
     "if (getAnnot(0, 'nope') !== null || getAnnot(9, 'sq') !== null || getAnnot(-1, 'sq') !== null) throw 'none';"
     "if (getAnnot({nPage: 0}) !== null || getAnnot({cName: 'p1sq'}) !== null) throw 'object form';"
     "if (getAnnot(1, 'p1sq').type !== 'Square' || getAnnot(NaN, 'sq') !== null) throw 'page 1';"
     "var thrown = false; try { getAnnot(0); } catch (e) { thrown = true; } if (!thrown) throw 'missing argument';",
     nullptr},
    {"getAnnots",
     "var p0 = getAnnots({nPage: 0}); eq(p0.length, 12, 'page 0'); eq(getAnnots().length, 13, 'all');"
     "eq(getAnnots({nPage: 2}).length, 0, 'empty page'); eq(getAnnots({nPage: 9}).length, 0, 'no page');"
     "eq(getAnnots({nPage: NaN}).length, 0, 'NaN');"
     "eq(p0.map(function (a) { return a.name; }), 'sq,,note,line,ft,stamp,fa,link,unk,hl,ca0,w', 'order');"
     "if (p0[4].doc !== this) throw 'doc'; eq(getAnnots()[12].page, 1, 'page of the last');",
     nullptr},
};

// Page 0 holds 12 annotations and page 1 one, so getAnnots() gives 13 and index 12 is the first
// from page 1. The second entry on page 0 has no name, which is why other rows fetch it by
// position and not with A(). A page that is not there gives null from getAnnot and an empty array
// from getAnnots; a missing second argument throws.
TEST(AnnotObject, DocMembers) { runTable(kDocMembers, std::size(kDocMembers)); }

// getProps and setProps.
const Case kProps[] = {
    {"getPropsSquare",
     "var p = A('sq').getProps(); if ('callout' in p) throw 'callout'; eq(p.point, '0,0', 'point');"
     "eq(p.rect, '100,100,200,200', 'rect'); eq(p.contents + p.subject + p.author, 'abAnn', 'texts');"
     "eq(p.strokeColor, 'RGB,1,0,0', 'stroke'); eq(p.width, 2, 'width'); eq(p.page, 0, 'page');"
     "p.type = 'x'; p.seqNum = 3; eq(p.type, 'Square', 'read-only type'); eq(p.seqNum, 0, 'seqNum');"
     "p.contents = 'zz'; eq(A('sq').contents, 'a', 'detached'); eq(A('ft').getProps().callout, '150,250,180,280,200,330', 'ft');"
     "eq(A('note').getProps().point, '100,200', 'note point'); eq(A('hl').getProps().hidden, true, 'hidden');",
     nullptr},
    {"setPropsEmpty",
     "var l = A('line'); l.setProps({}); eq(l.arrowBegin + l.arrowEnd, 'NoneNone', 'endings');"
     "var f = A('ft'); f.setProps({}); eq(f.callout.length, 0, 'callout');"
     "var s = A('sq'); s.setProps({}); eq(s.fillColor + '|' + s.strokeColor, 'RGB,0,0,1|RGB,1,0,0', 'colours');"
     "var h = A('hl'); h.setProps({}); eq(h.hidden + ',' + h.lock, 'true,true', 'flags kept');"
     "var r = s.setProps({}); if (typeof r !== 'object') throw 'result';",
     nullptr},
    {"setPropsColours",
     "var s = A('sq'); s.setProps({fillColor: ['T']}); eq(s.fillColor, 'RGB,0,0,1', 'T keeps');"
     "s.setProps({fillColor: ['rgb', 0, 1, 0]}); eq(s.fillColor, 'RGB,0,1,0', 'rgb'); s.setProps({fillColor: ['G']});"
     "eq(s.fillColor, 'RGB,0,1,0', 'no component'); s.setProps({strokeColor: ['CMYK', 0, 0, 0, 1]});"
     "if (s.strokeColor[0] !== 'RGB' || s.strokeColor[1] > 0.2) throw 'cmyk ' + s.strokeColor;"
     "var bare = getAnnots({nPage: 0})[1]; bare.setProps({fillColor: ['RGB', 1, 0, 0]}); eq(bare.fillColor, 'T', 'alpha 0 kept');",
     nullptr},
    {"setPropsPoint",
     "var n = A('note'); n.setProps({point: [10, 20]}); eq(n.rect, '10,20,30,40', 'moved'); n.setProps({point: [-5, 20]});"
     "eq(n.rect, '10,20,30,40', 'negative'); n.setProps({point: [NaN, 5]}); eq(n.rect, '10,20,30,40', 'NaN');"
     "n.setProps({noteIcon: 'Help'}); eq(n.noteIcon, 'Help', 'icon');",
     nullptr},
    {"setPropsKinds",
     "var w = A('w'); w.setProps({textSize: 0}); eq(w.textSize, 10, 'zero'); w.setProps({textSize: 14}); eq(w.textSize, 14, 'set');"
     "w.setProps({textSize: 1e300}); eq(w.textSize, 14, 'huge'); var st = A('stamp'); st.setProps({AP: 'final'});"
     "eq(st.AP, 'Final', 'stamp'); var fa = A('fa'); fa.setProps({attachIcon: 'paperclip'}); eq(fa.attachIcon, 'Paperclip', 'fa');"
     "var l = A('line'); l.setProps({arrowBegin: 'Butt', arrowEnd: 'Slash'}); eq(l.arrowBegin + l.arrowEnd, 'ButtSlash', 'line');"
     "var f = A('ft'); f.setProps({callout: [1, 2, 3, 4]}); eq(f.callout, '1,2,3,4', 'callout');"
     "f.setProps({callout: {length: 1e18}}); eq(f.callout, '1,2,3,4', 'refused length');",
     nullptr},
    {"setPropsFlags",
     "var s = A('sq'); s.setProps({readOnly: true}); eq(s.readOnly, true, 'ro'); var h = A('hl'); h.setProps({lock: false});"
     "eq(h.lock, false, 'unlocked'); h.setProps({hidden: 0}); eq(h.hidden, false, 'shown'); h.setProps({hidden: 'y'});"
     "eq(h.hidden, true, 'converted');",
     nullptr},
    {"setPropsNumbers",
     "var s = A('sq'); s.setProps({opacity: -1}); eq(byte(s.opacity), 255, 'negative keeps'); s.setProps({opacity: 0.5});"
     "eq(byte(s.opacity), 127, 'half'); s.setProps({opacity: 1.5}); eq(byte(s.opacity), 255, 'clamped');"
     "s.setProps({opacity: NaN}); eq(byte(s.opacity), 255, 'NaN'); s.setProps({width: 0}); eq(s.width, 2, 'zero refused');"
     "s.setProps({width: 3}); eq(s.width, 3, 'width'); s.setProps({width: NaN}); s.setProps({width: 1e40}); eq(s.width, 3, 'hostile');",
     nullptr},
    {"setPropsTexts",
     "var s = A('sq'); s.setProps({author: 'x', contents: 'y', subject: 'z', name: 'nm2'});"
     "eq(s.author + s.contents + s.subject + s.name, 'xyznm2', 'texts'); if (A('nm2') === null) throw 'by name';"
     "s.setProps({contents: 7}); eq(s.contents, '7', 'converted'); var l = A('link'); l.setProps({contents: 'x'});"
     "if (l.contents !== null) throw 'link';",
     nullptr},
    {"setPropsPage",
     "var s = A('sq'); s.setProps({page: 1}); eq(s.page, 1, 'moved'); s.setProps({page: 9}); s.setProps({page: -1});"
     "s.setProps({page: NaN}); s.setProps({page: 1e12}); eq(s.page, 1, 'kept'); eq(s.type, 'Square', 'alive');"
     "var w = A('w'); w.setProps({page: 2, contents: 'c'}); eq(w.page, 0, 'widget stays'); eq(w.type, 'Widget', 'alive');",
     nullptr},
    {"setPropsNotAnObject", "A('sq').setProps(5);", "TypeError: invalid base value"},
};

// The rows pin down where setProps differs from the single setters. It converts: contents 7
// becomes '7' and hidden 'y' becomes true. Values it refuses leave the old one: a point with NaN
// or a negative number does not move the note, while the point setter counts NaN as 0. A property
// left out is not the same for each member: setProps({}) sets a line's endings to None and empties
// a callout, but keeps colours and flags. The object from getProps is detached, so writing to it
// leaves the annotation as it was.
TEST(AnnotObject, Props) { runTable(kProps, std::size(kProps)); }

// What the setters wrote is what another reader finds: a later run's
// objects, after the first run's heap is gone.
TEST(AnnotObject, ChangesOutliveTheRun) {
  // One document for both runs, unlike in the tables: it is the only thing that carries the
  // changes from the first script to the second.
  AnnotDoc doc;
  AnsweringHost host;
  // An ASSERT, because the second run would have nothing to find if this one had stopped halfway.
  ASSERT_EQ(runAnnots(doc.get(),
                  std::string(kPrelude) +
                      "var s = A('sq'); s.setProps({contents: 'kept', width: 4, opacity: 0.5}); s.page = 2;"
                      "A('note').point = [1, 2]; A('hl').destroy();",
                  host),
            ScriptRunResult::ok)
      << host.log();
  // A host of its own, so that the log printed on a failure holds the second run's calls only.
  AnsweringHost again;
  // The expected text is joined from three values: 'kept', the width 4 and the opacity byte 127,
  // which is 0.5 * 255 cut to a whole number. The lookup names page 2 because the first run moved
  // the annotation there, and the note's corner at 1,2 puts its opposite corner at 21,22.
  EXPECT_EQ(runAnnots(doc.get(),
                  std::string(kPrelude) +
                      "var s = A('sq', 2); eq(s.contents + s.width + byte(s.opacity), 'kept4127', 'sq');"
                      "eq(A('note').rect, '1,2,21,22', 'note'); if (A('hl') !== null) throw 'hl';",
                  again),
            ScriptRunResult::ok)
      << again.log();
  // Covers both runs together: a reference the first one kept would still be counted here.
  EXPECT_EQ(extraPageReferences(doc.get()), 0);
  EXPECT_EQ(pageContentLoads(doc.get()), 0);
}

// Setters on annotations stored directly in Annots (page 1 of
// tests/fixtures/annots/direct.pdf) give each an object of its own: the
// script object stays live through that, reads back what was set, and the
// saved file holds the annotations as objects with the changes (pikepdf).
TEST(AnnotObject, DirectAnnotationsTakeSetters) {
  // Opened by hand and not through AnnotDoc, which is tied to the other fixture.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(testsupport::readFile(testsupport::fixturePath("annots/direct.pdf"), bytes));
  OpenedHandle opened(std::string(bytes.begin(), bytes.end()), 1, true, annotEngine());
  opened.handle->writable = 1;
  const std::string out = scratchFile("direct-script.pdf");
  AnsweringHost host;
  // The changes and the save happen in one script, so the file is written while the Annot objects
  // are still alive. jsString makes the path a script literal. The first eq joins name, width and
  // colour: 'square', 3 and 'RGB,1,0,0'.
  ASSERT_EQ(runAnnots(opened.handle.get(),
                      std::string(kPrelude) +
                          "var s = A('square'); s.strokeColor = ['RGB', 1, 0, 0]; s.width = 3;"
                          "eq(s.name + s.width + s.strokeColor, 'square3RGB,1,0,0', 'square');"
                          "var l = A('line'); l.setProps({width: 2, contents: 'Cap2'});"
                          "eq(l.width + l.contents, '2Cap2', 'line'); saveAs(" +
                          jsString(out) + ");",
                      host),
            ScriptRunResult::ok)
      << host.log();
  EXPECT_EQ(extraPageReferences(opened.handle.get()), 0);
  std::string read;
  // Prints, for each entry of the first page's Annots, whether it is an indirect object, then the
  // values the script set: entry 3 is the square and entry 1 the line. float() makes the output
  // the same whether the file spells a number as 1 or as 1.0.
  const std::string script =
      "import pikepdf,sys\n"
      "p=pikepdf.open(sys.argv[1])\n"
      "a=p.pages[0].obj.Annots\n"
      "print([x.is_indirect for x in a], [float(c) for c in a[3].C], float(a[3].BS.W), float(a[1].BS.W),"
      " str(a[1].Contents))\n";
  // The saved file is read by an independent library, which may not be installed. Without it the
  // test ends here, after the checks inside the script and the page counts.
  if (testsupport::runCommand("/usr/bin/python3 -c 'import pikepdf' 2>/dev/null") != 0) return;
  // Error output is joined to the normal output, so a Python traceback ends up in the failure
  // message. Both the program text, which has line breaks and brackets, and the path are quoted
  // for the shell.
  ASSERT_EQ(testsupport::runCommand("/usr/bin/python3 -c " + testsupport::shellQuote(script) + " " +
                                        testsupport::shellQuote(out) + " 2>&1",
                                    &read),
            0)
      << read;
  // Only entries 1 and 3, the two the script changed, have become objects of their own; the other
  // three are still stored directly in the array. The final line break comes from print.
  EXPECT_EQ(read, "[False, True, False, True, False] [1.0, 0.0, 0.0] 3.0 2.0 Cap2\n");
}

// Allocations refused from points spread over a run that makes, changes,
// moves and destroys Annot objects: every run ends (well, with an error, or
// by the fatal exit), and page references and content loads are back at
// their start.
TEST(AnnotObject, RefusedAllocationsLeaveNothing) {
  // Takes in the paths that hold pages in different ways: a list over the whole document, a move
  // through setProps, a destroyed note, a second document closed while an object of it is alive,
  // and a widget whose move is refused.
  const std::string script = std::string(kPrelude) +
                             "var all = getAnnots(); var s = A('sq'); s.setProps({contents: 'x', page: 1});"
                             "var p = s.getProps(); A('ft').callout = [1, 2, 3, 4]; A('note').destroy();"
                             "var d = extractPages({nStart: 0, nEnd: 0}); var b = d.getAnnot(0, 'line'); b.arrowEnd = 'Butt';"
                             "d.closeDoc(); A('w').page = 2;";
  // With 0 and 0 it refuses nothing and only counts. It stands outside the block because the sweep
  // below needs the count after the first document is gone.
  FailingAllocations counter(0, 0);
  {
    AnnotDoc doc;
    AnsweringHost host;
    ScriptRunOptions options;
    options.allocObserver = &counter;
    // The count is worth something only if the whole script ran, so a failure here ends the test
    // before the sweep.
    ASSERT_EQ(runAnnots(doc.get(), script, host, options), ScriptRunResult::ok) << host.log();
  }
  // Spreads the starting points over the run, at most 60 for each way of refusing. With 6000
  // allocations the step is 6000 / 60 + 1 = 101, and n goes 1, 102, 203 and so on. The + 1 also
  // keeps the step from being 0 when there are fewer than 60 allocations, which would make the
  // loop endless.
  const int64_t step = counter.count() / 60 + 1;
  int fatal = 0;
  // Two ways to fail from point n on: a burst of 24 refusals, after which memory is there again
  // and the script may see an error or go on, and refusal of everything later, from which the run
  // cannot recover.
  for (const int64_t refuse : {int64_t{24}, FailingAllocations::kEveryLater}) {
    for (int64_t n = 1; n <= counter.count(); n += step) {
      // A new document for each point, because a run broken off midway may leave some of the
      // changes done, and the next run has to meet the same allocations as the counted one.
      AnnotDoc fresh;
      FailingAllocations fail(n, refuse);
      AnsweringHost host;
      ScriptRunOptions options;
      options.allocObserver = &fail;
      const ScriptRunResult r = runAnnots(fresh.get(), script, host, options);
      // Which of the other results comes out depends on where the refusal falls, so any of them is
      // accepted, but the run must have started.
      EXPECT_NE(r, ScriptRunResult::notRun);
      fatal += r == ScriptRunResult::fatal;
      // Checked after the fatal exit as well, where the script did not get to its end and what it
      // held has to be given back all the same.
      EXPECT_EQ(extraPageReferences(fresh.get()), 0) << n;
      EXPECT_EQ(pageContentLoads(fresh.get()), 0) << n;
    }
  }
  // Shows that the sweep did reach the fatal exit; otherwise the zero counts above would say
  // nothing about that way out.
  EXPECT_GT(fatal, 0);
}

}  // namespace
}  // namespace vex
