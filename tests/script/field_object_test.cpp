// Field objects through Doc.getField: tables of scripts per group of members
// (finding by full name, text, check box, radio, choice and push button
// values, options, colours and geometry, numbers that are NaN or out of
// range, fixed members, `this` checks), dead objects after the widget, its
// page or its document went (through the Doc members and through the API
// operations Java reaches), signatureValidate on unsigned, signed and
// tampered signatures, and page references and content loads back at their
// start after every run, a fatal exit included.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include <string>
#include <vector>

#include "annots/pdf_annot.h"
#include "api/api_text.h"
#include "api/doc_handle.h"
#include "api/page_annot_access_api.h"
#include "api/page_annots_api.h"
#include "api/page_fields_api.h"
#include "api/page_handle.h"
#include "document/pages/pdf_page.h"
#include "document/services/services.h"
#include "fonts/registry/global_instance.h"
#include "forms/form_services_impl.h"
#include "script_doc_test_support.h"
#include "script_test_support.h"
#include "test_support.h"

namespace vex {
namespace {

// Helpers every script of the tables starts with.
constexpr const char* kPrelude = R"JS(
  function eq(got, want, what) { if (got !== want) throw what + ': ' + got; }
  function raises(f, name, what) {
    try { f(); } catch (e) { eq(e.name, name, what); return; }
    throw what + ': no error';
  }
)JS";

// The engine with the form code installed (widgets have fields) and DejaVu
// Sans as the font of widget texts, also given to the documents scripts
// extract; null when the font is not installed.
const EngineContext* formEngine() {
  // The path is tested with stat first, so a machine without the font gives a null engine and
  // skipped tests instead of failed ones.
  static const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static EngineContext engine;
  // Static initialisation runs this once. Its outcome is kept for the whole process, so after a
  // failure every later call also returns null, and the global font registry is never filled
  // twice.
  static const bool ready = [] {
    struct stat st;
    if (stat(kDejaVu, &st) != 0) return false;
    GlobalResources& g = globalResources();
    if (g.fontfileListStart() != 0) return false;
    // The font has to be added between the start and the end of the list, and setAnnotFont comes
    // after the end because it picks the font by its family name from what was registered.
    g.fontfileListAdd(kDejaVu);
    g.fontfileListEnd();
    // Here 0 means failure, while for fontfileListStart above 0 means success.
    if (g.setAnnotFont("DejaVu Sans") == 0) return false;
    installEngineServices(&engine.services);
    engine.registry = &g;
    return true;
  }();
  return ready ? &engine : nullptr;
}

// Opens a document from memory with the form engine. The handle stays null when the bytes do not
// open, so callers check opened->handle before they use it.
std::unique_ptr<OpenedHandle> openBytes(const std::vector<uint8_t>& bytes) {
  auto opened = std::make_unique<OpenedHandle>(std::string(bytes.begin(), bytes.end()), 1, true, formEngine());
  // Set by hand because the scripts change fields and pages.
  if (opened->handle != nullptr) opened->handle->writable = 1;
  return opened;
}

// The result of the read is not looked at here; callers notice a bad fixture through the null
// check on the handle.
std::unique_ptr<OpenedHandle> openFixture(const std::string& name) {
  std::vector<uint8_t> bytes;
  testsupport::readFile(testsupport::fixturePath(name), bytes);
  return openBytes(bytes);
}


// The first widget of page 0 whose full field name is name, acted on as
// Java's Page exports would (remove or flatten). The run's document.
DocHandle* gProbeDoc = nullptr;

// Returns 0 when the page does not load or no widget matches, otherwise what the operation
// reports. Scripts compare the result with 1 before they go on to test the dead object. It takes
// its own page reference and content load and gives both back, since runCase expects the two
// counts at zero afterwards.
int32_t actOnWidget(const char* name, bool flatten) {
  DocHandle* doc = gProbeDoc;
  PdfPage* page = doc->getPage(0);
  // When the content load fails there is only the page reference to give back, so this path calls
  // releasePage and not releasePageContent.
  if (page == nullptr || loadPageContent(doc, page, nullptr) == 0) {
    doc->releasePage(page);
    return 0;
  }
  Utf16Text wanted;
  wanted.setFromUtf8(name);
  int32_t done = 0;
  // The loop ends at the first success, so the list is not walked further by index after a removal
  // has shifted it. A match whose operation returns 0 does not end the search.
  for (int32_t i = 0; i < apiGetAnnotCount(doc, page) && done == 0; i++) {
    PdfAnnotBase* a = apiGetAnnot(doc, page, i);
    Utf16Text full;
    // Annotations without a field name give 0 or less and are passed over. Lengths are compared
    // first, so a prefix such as 'pla' never matches 'plain' and the comparison below reads no
    // further than either text.
    if (apiGetAnnotFieldFullName(doc, a, &full) <= 0 || full.length() != wanted.length()) continue;
    // Compares UTF-16 code units one for one, so case matters, as it does in getField.
    if (std::char_traits<char16_t>::compare(reinterpret_cast<const char16_t*>(full.get()),
                                            reinterpret_cast<const char16_t*>(wanted.get()), full.length()) != 0) {
      continue;
    }
    auto* annot = static_cast<PdfAnnot*>(a);
    done = flatten ? (apiFlateAnnot(doc, page, annot) ? 1 : 0) : apiRemoveAnnot(doc, page, annot);
  }
  // Undone in the reverse order of taking: the content first, then the page that holds it.
  releasePageContent(doc, page);
  doc->releasePage(page);
  return done;
}

// duk_require_string raises a TypeError for an argument that is not a string. That happens before
// actOnWidget takes the page, so the jump out of this function leaves no reference behind.
duk_ret_t probeRemove(duk_context* ctx) {
  duk_push_int(ctx, actOnWidget(duk_require_string(ctx, 0), false));
  return 1;
}

duk_ret_t probeFlatten(duk_context* ctx) {
  duk_push_int(ctx, actOnWidget(duk_require_string(ctx, 0), true));
  return 1;
}

// Makes both probes global functions of the run. Each duk_put_prop_string pops the function it
// stores, so -2 is the global object both times and the final pop leaves the stack as it was
// found.
void installProbes(duk_context* ctx, void*) {
  duk_push_global_object(ctx);
  duk_push_c_function(ctx, probeRemove, 1);
  duk_put_prop_string(ctx, -2, "probeRemove");
  duk_push_c_function(ctx, probeFlatten, 1);
  duk_put_prop_string(ctx, -2, "probeFlatten");
  duk_pop(ctx);
}

// One row of a table. The script is a std::string and not a literal pointer because some tests
// build it at run time.
struct Case {
  const char* name;
  const char* fixture;
  std::string script;
  const char* uncaught;  // the reported text; null: the run ends well
};

// Runs one script with the prelude in front and checks the outcome. A failed eq or raises throws a
// string, which makes the result uncaught instead of ok; the host's log, printed with the failure,
// then tells which check it was.
void runCase(const Case& c, DocHandle* doc) {
  // Set before the run, because the probes have no other way to reach the document.
  gProbeDoc = doc;
  AnsweringHost host;
  ScriptRunOptions options;
  options.installExtra = installProbes;
  const std::string script = std::string(kPrelude) + c.script;
  const ScriptRunResult r = runDocumentScript(doc, script.data(), script.size(), &host, formEngine(), options);
  if (c.uncaught == nullptr) {
    EXPECT_EQ(r, ScriptRunResult::ok) << c.name << ": " << host.log();
  } else {
    EXPECT_EQ(r, ScriptRunResult::uncaught) << c.name << ": " << host.log();
    // Guards back() on an empty list. ASSERT returns from runCase, so the two count checks below
    // are not reached in that case.
    ASSERT_FALSE(host.calls.empty()) << c.name;
    // The error report has to be the last thing the host was told, and its whole text must match.
    EXPECT_EQ(host.calls.back().text, c.uncaught) << c.name;
  }
  // Checked for runs that end well and for those that end in an error, so a field object must give
  // up its page on both ways out.
  EXPECT_EQ(extraPageReferences(doc), 0) << c.name;
  EXPECT_EQ(pageContentLoads(doc), 0) << c.name;
}

// Runs the rows in order. A fixture that does not open ends the table there, as ASSERT_NE returns,
// while a failed EXPECT inside runCase lets the following rows run.
void runTable(const Case* cases, size_t n) {
  if (formEngine() == nullptr) GTEST_SKIP() << "DejaVu Sans is not installed";
  for (size_t i = 0; i < n; i++) {
    // Opened anew for each row, since scripts change values, options and even pages; no row
    // depends on what an earlier one did.
    auto opened = openFixture(cases[i].fixture);
    ASSERT_NE(opened->handle, nullptr) << cases[i].name;
    runCase(cases[i], opened->handle.get());
  }
}

constexpr const char* kFields = "fields/fields.pdf";

// The long name is 510 n, a surrogate pair, 44 é and 45 x: 510 + 2 + 44 + 45 = 601 units, because
// Array(k).join(s) repeats s k - 1 times. Cutting it at 511 splits the pair, and neither that
// piece nor the first 254 units may find the field. In manyObjectsOnePage 25 objects for each of
// two fields share one page, and all must have let go of it by the end.
const Case kFindCases[] = {
    {"byFullName", kFields,
     "var f = getField('plain'); eq(f.name, 'plain', 'name'); eq(f.userName, 'plain', 'userName');"
     "eq(f.submitName, 'plain', 'submitName'); eq(f.doc, this, 'doc'); eq(this.getField('plain').doc, this, 'this.');"
     "eq(getField('PLAIN'), null, 'case'); eq(getField('pla'), null, 'prefix'); eq(getField('plain '), null, 'longer');"
     "eq(getField(5), null, 'number'); eq(getField(), null, 'none'); eq(getField(''), null, 'empty');",
     nullptr},
    {"longNamesCompareWhole", kFields,
     "var n = Array(511).join('n') + '\\uD83D\\uDE00' + Array(45).join('\\u00E9') + Array(46).join('x');"
     "var f = getField(n); eq(f.name, n, 'name'); eq(f.value, 'long', 'value');"
     "eq(getField(n.slice(0, 254)), null, 'first 254'); eq(getField(n.slice(0, 511)), null, 'first 511');"
     "eq(getField(n + 'x'), null, 'longer');",
     nullptr},
    {"notAField", kFields, "eq(getField('note'), null, 'FreeText'); eq(getField('r1'), null, 'state name');", nullptr},
    {"manyObjectsOnePage", kFields,
     "var a = []; for (var i = 0; i < 50; i++) a.push(getField(i % 2 ? 'plain' : 'combo'));"
     "a = null; Duktape.gc(); eq(getField('max5').value, 'ab', 'after gc');",
     nullptr},
};

// Numbers become whole numbers cut towards zero, so -7.9 reads '-7'. With a limit of 5, three
// emoji are 6 units; cutting at 5 would split the third, so two remain, which is 4 units. A combo
// box is set by index and read as text: '1' gives 'B', and an index outside the options keeps the
// old choice. A radio button ignores 'Off' and is cleared only by turning on another of its group.
const Case kValueCases[] = {
    {"text", kFields,
     "var f = getField('plain'); eq(f.type, 'text', 'type'); eq(f.value, 'hello', 'value');"
     "eq(f.valueAsString, 'hello', 'valueAsString'); eq(f.defaultValue, 'hello', 'defaultValue');"
     "eq(f.style, '', 'style'); eq(f.charLimit, 0, 'charLimit');"
     "f.value = 42; eq(f.value, '42', '42'); f.valueAsString = 'x\\u00E9\\uD83D\\uDE00'; eq(f.value, 'x\\u00E9\\uD83D\\uDE00', 'utf');"
     "f.value = -7.9; eq(f.value, '-7', 'truncated'); f.value = true; eq(f.value, '0', 'boolean counts 0');",
     nullptr},
    {"textFlags", kFields,
     "eq(getField('multi').multiline, true, 'multi'); eq(getField('plain').multiline, false, 'plain');"
     "eq(getField('pw').password, true, 'pw'); eq(getField('max5').charLimit, 5, 'max5');"
     "var m = getField('max5'); m.value = 'abcdefgh'; eq(m.value, 'abcde', 'cut at MaxLen');"
     "m.value = '\\uD83D\\uDE00\\uD83D\\uDE00\\uD83D\\uDE00'; eq(m.value, '\\uD83D\\uDE00\\uD83D\\uDE00', 'no half pair');",
     nullptr},
    {"checkBox", kFields,
     "var c = getField('check'); eq(c.type, 'checkbox', 'type'); eq(c.style, 'check', 'style'); eq(c.value, 'Off', 'off');"
     "c.value = 'On'; eq(c.value, 'On', 'on'); c.value = 'on'; eq(c.value, 'Off', 'case'); c.value = 'On';"
     "c.value = 'Yes'; eq(c.value, 'Off', 'state name is not On');",
     nullptr},
    {"radioGroup", kFields,
     "eq(getField('radio'), null, 'the group has no widget of its own'); var r = getField('radio#0'); eq(r.type, 'radiobutton', 'type'); eq(r.style, 'circle', 'style');"
     "eq(r.value, 'On', 'first kid on'); r.value = 'Off'; eq(r.value, 'On', 'Off changes nothing');"
     "r.value = 'On'; eq(r.value, 'On', 'still on'); var r2 = getField('radio#1'); eq(r2.value, 'Off', 'second');"
     "r2.value = 'On'; eq(r2.value, 'On', 'second on'); eq(r.value, 'Off', 'first off'); eq(r2.userName, 'radio#1', 'userName');",
     nullptr},
    {"comboBox", kFields,
     "var c = getField('combo'); eq(c.type, 'combobox', 'type'); eq(c.value, '', 'nothing selected');"
     "eq(c.numItems, 3, 'numItems'); c.value = '1'; eq(c.value, 'B', 'second'); c.value = 2; eq(c.value, 'C', 'number');"
     "c.value = '7'; eq(c.value, 'C', 'outside'); c.value = '-1'; eq(c.value, 'C', 'negative');"
     "c.value = '99999999999'; eq(c.value, 'C', 'past 32 bits'); eq(c.multipleSelection, false, 'multi');",
     nullptr},
    {"listBox", kFields,
     "var l = getField('list'); eq(l.type, 'listbox', 'type'); eq(l.value, null, 'value'); eq(l.defaultValue, null, 'dv');"
     "eq(l.multipleSelection, true, 'multi'); eq(l.numItems, 3, 'numItems'); l.value = '1'; eq(l.value, null, 'set');",
     nullptr},
    {"pushButton", kFields,
     "var p = getField('push'); eq(p.type, 'button', 'type'); eq(p.value, null, 'value'); eq(p.style, '', 'style');"
     "p.value = 'On'; eq(p.value, null, 'set');",
     nullptr},
};

// numItems is taken when the object is made, so it still reads 3 after an insert. Starting from A,
// B, C the combo inserts lead to z, q, A0, A, B, C, v: -1 appends, while NaN and 1e20 insert at
// the front. Three deletes at 0 then bring A to the front. For deleteItemAt the same odd indexes,
// or none at all, delete nothing.
const Case kOptionCases[] = {
    {"comboOptions", kFields,
     "var c = getField('combo'); eq(c.getItemAt(1), 'B', 'text'); eq(c.getItemAt(1, true), 'B', 'export');"
     "eq(c.getItemAt(7), '', 'outside'); eq(c.getItemAt(-1), '', 'negative'); eq(c.getItemAt(NaN), '', 'NaN');"
     "eq(c.getItemAt(), '', 'none');"
     "c.insertItemAt('A0'); eq(c.getItemAt(0), 'A0', 'front'); eq(c.numItems, 3, 'snapshot');"
     "c.insertItemAt('v', 't', -1); eq(c.getItemAt(4, true), 'v', 'appended value'); eq(c.getItemAt(4), 't', 'text');"
     "c.insertItemAt('q', 'q', NaN); eq(c.getItemAt(0), 'q', 'NaN index: front');"
     "c.insertItemAt('z', 'z', 1e20); eq(c.getItemAt(0), 'z', 'huge index: front');"
     "c.deleteItemAt(0); c.deleteItemAt(0); c.deleteItemAt(0); eq(c.getItemAt(0), 'A', 'deleted');"
     "c.deleteItemAt(NaN); c.deleteItemAt(1e20); c.deleteItemAt(); eq(c.getItemAt(0), 'A', 'kept');",
     nullptr},
    {"listOptions", kFields,
     "var l = getField('list'); eq(l.getItemAt(0), 'One', 'text'); eq(l.getItemAt(0, true), 'x1', 'export');"
     "eq(l.getItemAt(0, false), 'One', 'false'); l.insertItemAt('a', 'b', -1); eq(l.getItemAt(3, true), 'a', 'value');"
     "eq(l.getItemAt(3), 'b', 'text'); l.deleteItemAt(3); eq(l.getItemAt(3), '', 'deleted');",
     nullptr},
    {"noOptionsElsewhere", kFields,
     "var t = getField('plain'); eq(t.getItemAt(0), '', 'text'); t.insertItemAt('a'); t.deleteItemAt(0);"
     "eq(t.value, 'hello', 'unchanged'); eq(getField('radio#0').numItems, 0, 'radio');"
     "eq(t.insertItemAt('a', 'b', 0), 0, 'no own result');",
     nullptr},
};

// Colours read back as RGB or T whatever space they were set in, so ['G', 0] gives RGB,0,0,0, and
// components are clamped to 0..1 with NaN as 0. In nonFiniteChangesNothing the text size gets 5e9
// where the line width gets 0. A rectangle of [5, 6] is filled up to 5,6,0,0 and its corners are
// then sorted into 0,0,5,6.
const Case kGeometryCases[] = {
    {"colours", kFields,
     "var f = getField('plain'); eq(f.fillColor.join(), 'T', 'no background');"
     "f.fillColor = ['RGB', 1, 0, 0]; eq(f.fillColor.join(), 'RGB,1,0,0', 'fill');"
     "f.strokeColor = ['G', 0]; eq(f.strokeColor.join(), 'RGB,0,0,0', 'stroke');"
     "f.textColor = ['RGB', 0, 0, 1]; eq(f.textColor.join(), 'RGB,0,0,1', 'text');"
     "f.fillColor = ['T']; eq(f.fillColor.join(), 'T', 'transparent');"
     "f.strokeColor = ['XYZ', 1]; eq(f.strokeColor.join(), 'T', 'unknown space');"
     "f.textColor = ['RGB', NaN, 2, -1]; eq(f.textColor.join(), 'RGB,0,1,0', 'clamped');",
     nullptr},
    {"widthSizeRect", kFields,
     "var f = getField('plain'); eq(f.rect.join(), '200,460,380,480', 'rect');"
     "f.rect = [10, 20, 110, 40]; eq(f.rect.join(), '10,20,110,40', 'moved');"
     "f.lineWidth = 3; eq(f.lineWidth, 3, 'width'); f.textSize = 14; eq(f.textSize, 14, 'size');"
     "getField('combo').textSize = 9;"
     "f.readonly = true; eq(f.readonly, true, 'readonly'); f.readonly = false; eq(f.readonly, false, 'writable');",
     nullptr},
    {"nonFiniteChangesNothing", kFields,
     "var f = getField('plain'); f.lineWidth = 2; f.textSize = 12; var r = f.rect.join();"
     "[NaN, Infinity, -Infinity, 1e300, -1, 0, 'x', undefined].forEach(function (v) {"
     "  f.lineWidth = v; f.textSize = v < 0 ? v : (v === 0 ? 5e9 : v); });"
     "eq(f.lineWidth, 2, 'width'); eq(f.textSize, 12, 'size');"
     "f.rect = [NaN, 0, 1, 1]; f.rect = [0, 0, 1e20, 1]; f.rect = [0, 0, Infinity, 1]; f.rect = ['a', 0, 1, 1];"
     "f.rect = 5; eq(f.rect.join(), r, 'rect');"
     "f.value = NaN; f.value = 1e20; f.value = -Infinity; eq(f.value, 'hello', 'value');",
     nullptr},
    {"missingRectElementsCountZero", kFields,
     "var f = getField('plain'); f.rect = [5, 6]; eq(f.rect.join(), '0,0,5,6', 'normalised');", nullptr},
};

// Writes to type and userName are dropped without an error, while alignment takes a new value like
// a plain property. In foreignThis even an object that inherits from a field is refused as `this`,
// so having the members through the prototype chain is not enough.
const Case kMemberCases[] = {
    {"fixedMembers", kFields,
     "var f = getField('plain'); eq(f.buttonImportIcon(), 1, 'icon'); eq(f.getArray(), null, 'getArray');"
     "eq(f.isBoxChecked(0), false, 'isBoxChecked'); eq(f.signatureSign(), false, 'sign'); eq(f.setFocus(7), 7, 'setFocus');"
     "eq(f.setItems(), f, 'setItems'); eq(f.alignment, 'left', 'alignment'); eq(f.textFont, 'unknown', 'textFont');"
     "eq(f.buttonAlignX, 50, 'alignX'); eq(f.borderStyle, 'solid', 'borderStyle'); f.type = 'x'; eq(f.type, 'text', 'ro');"
     "f.userName = 'x'; eq(f.userName, 'plain', 'ro'); f.alignment = 'center'; eq(f.alignment, 'center', 'plain');",
     nullptr},
    {"hiddenSlots", kFields,
     "var f = getField('plain'), keys = Object.keys(f).join();"
     "if (keys.indexOf('hand') >= 0 || keys.indexOf('annobj') >= 0) throw keys;",
     nullptr},
    {"foreignThis", kFields,
     "var f = getField('plain'), g = Object.getOwnPropertyDescriptor(f, 'value').get;"
     "raises(function () { g.call({}); }, 'TypeError', 'getter');"
     "raises(function () { f.getItemAt.call(this, 0); }, 'TypeError', 'method on Doc');"
     "raises(function () { var o = Object.create(f); o.signatureValidate(); }, 'TypeError', 'derived');"
     "var s = f.signatureValidate; raises(function () { s(); }, 'TypeError', 'bare');",
     nullptr},
    {"signatureOfText", kFields, "eq(getField('plain').signatureValidate(), -1, 'text');"
     "eq(getField('check').signatureValidate(), -1, 'check');", nullptr},
    {"unsignedSignature", "fields/sign-field.pdf",
     "var s = getField('Sig1'); eq(s.type, 'signature', 'type'); eq(s.signatureValidate(), 0, 'unsigned');"
     "eq(s.value, null, 'value'); eq(s.style, '', 'style');",
     nullptr},
};

// Compared with the whole reported text in rows where the script leaves the error uncaught; rows
// that catch it check the name DeadObjectError instead.
constexpr const char* kDead = "ERR:Object is dead";

// In pageDeleted the new page goes in front, so the field's page moves from index 0 to 1 and
// deletePages removes it there. The next row makes the same move without the delete and expects
// the field to work on, which shows that the object follows its page and not a page number. The
// name is a snapshot and can still be read after the widget is gone.
const Case kDeadCases[] = {
    {"removedThroughTheApi", kFields,
     "var f = getField('plain'), g = getField('plain'); eq(probeRemove('plain'), 1, 'removed');"
     "['value', 'rect', 'fillColor', 'textSize', 'readonly'].forEach(function (k) {"
     "  raises(function () { return f[k]; }, 'DeadObjectError', k); });"
     "raises(function () { f.value = 'x'; }, 'DeadObjectError', 'set'); raises(function () { g.getItemAt(0); },"
     "  'DeadObjectError', 'method'); eq(getField('plain'), null, 'gone'); eq(getField('max5').value, 'ab', 'other');"
     "eq(f.name, 'plain', 'snapshot stays');",
     nullptr},
    {"flattenedThroughTheApi", kFields,
     "var f = getField('check'); eq(probeFlatten('check'), 1, 'flattened'); f.value;", kDead},
    {"pageDeleted", kFields, "var f = getField('plain'); newPage({}); deletePages({nStart: 1}); f.rect;", kDead},
    {"pageMovedStaysAlive", kFields,
     "var f = getField('plain'); newPage({}); eq(f.value, 'hello', 'moved'); f.value = 'x'; eq(getField('plain').value, 'x', 'same');",
     nullptr},
    {"documentClosed", kFields,
     "var d = extractPages({nStart: 0, nEnd: 0}); var f = d.getField('plain');"
     "if (f === null) throw 'no field in the extracted document'; eq(f.doc, d, 'doc'); f.value = 'x';"
     "d.closeDoc(); f.signatureValidate();",
     kDead},
};

// A skip inside runTable marks the calling test as skipped, so these tests need no font check of
// their own.
TEST(FieldObject, Finding) { runTable(kFindCases, std::size(kFindCases)); }
TEST(FieldObject, Values) { runTable(kValueCases, std::size(kValueCases)); }
TEST(FieldObject, Options) { runTable(kOptionCases, std::size(kOptionCases)); }
TEST(FieldObject, ColoursAndGeometry) { runTable(kGeometryCases, std::size(kGeometryCases)); }
TEST(FieldObject, Members) { runTable(kMemberCases, std::size(kMemberCases)); }
TEST(FieldObject, DeadObjects) { runTable(kDeadCases, std::size(kDeadCases)); }

// The corpus's signed file: valid as it is (3); with a byte of its first
// covered range changed (a comment byte of the header, so it still opens)
// invalid (2).
TEST(FieldObject, SignatureValidateOfSignedFiles) {
  if (formEngine() == nullptr) GTEST_SKIP() << "DejaVu Sans is not installed";
  const std::string dir = testsupport::corpusDir();
  if (dir.empty()) GTEST_SKIP() << "no corpus";
  std::vector<uint8_t> bytes;
  // The size check keeps the write to byte 11 further down inside the buffer.
  if (!testsupport::readFile(dir + "/qpdf/digitally-signed.pdf", bytes) || bytes.size() < 64) {
    GTEST_SKIP() << "no qpdf/digitally-signed.pdf";
  }
  struct Signed {
    const char* name;
    bool tamper;
    int want;
  };
  for (const Signed s : {Signed{"asSigned", false, 3}, Signed{"coveredByteChanged", true, 2}}) {
    std::vector<uint8_t> copy = bytes;
    // Flipping one bit is sure to change the byte and keeps the length, so every offset in the
    // file, the signature's ranges included, still points to the same place.
    if (s.tamper) copy[11] ^= 0x01;
    auto opened = openBytes(copy);
    ASSERT_NE(opened->handle, nullptr) << s.name;
    // The fixture name stays empty because runCase gets a document that is already open; only
    // runTable reads that member.
    const Case c{s.name, "", "eq(getField('Signature2').signatureValidate(), " + std::to_string(s.want) + ", 'code');",
                 nullptr};
    runCase(c, opened->handle.get());
  }
}

// The full names of the document's widgets with a field, in page and list
// order, as JS string literals.
std::vector<std::string> widgetNames(DocHandle* doc) {
  // A name is listed once for each widget that carries it, so a field with several widgets appears
  // several times and the script changes it again each time.
  std::vector<std::string> out;
  const int32_t pages = doc->getPageCount();
  for (int32_t p = 0; p < pages; p++) {
    PdfPage* page = doc->getPage(p);
    if (page == nullptr) continue;
    if (loadPageContent(doc, page, nullptr) != 0) {
      for (int32_t i = 0; i < apiGetAnnotCount(doc, page); i++) {
        Utf16Text name;
        if (apiGetAnnotFieldFullName(doc, apiGetAnnot(doc, page, i), &name) <= 0) continue;
        std::string lit = "'";
        // An escape is a backslash, u and four hex digits, 6 characters and the terminator, which
        // fits because a unit has at most 16 bits.
        char unit[8];
        for (int32_t k = 0; k < name.length(); k++) {
          snprintf(unit, sizeof unit, "\\u%04X", name.get()[k]);
          lit += unit;
        }
        out.push_back(lit + "'");
      }
      // The content is released before the script runs; a load left over from here would be
      // counted against the script by runCase.
      releasePageContent(doc, page);
    }
    doc->releasePage(page);
  }
  return out;
}

// The forms of the corpus as the Java tests use them, every field changed by
// its kind and read back, natively: the leak check at exit finds nothing and
// page references and content loads are back at their start.
TEST(FieldObject, CorpusFormsNatively) {
  if (formEngine() == nullptr) GTEST_SKIP() << "DejaVu Sans is not installed";
  const std::string dir = testsupport::corpusDir();
  if (dir.empty()) GTEST_SKIP() << "no corpus";
  // The text written is 3 units long, so both sides are cut to the field's limit: a limit of 2
  // leaves 'v ', and a limit of 0 falls back to 9, which cuts nothing. A combo box needs two
  // options for index 1 to exist. In the list box numItems keeps its old value after the insert,
  // which makes it the index of the appended option: with 3 options the new one is at 3. Push
  // buttons and signatures are only looked up.
  constexpr const char* kByKind = R"JS(
    function change(n) {
      var f = getField(n);
      if (f === null || f.name !== n) throw 'not found: ' + n;
      switch (f.type) {
        case 'text': f.value = 'v \u00E9'; eq(f.value.slice(0, f.charLimit || 9), 'v \u00E9'.slice(0, f.charLimit || 9), n); break;
        case 'checkbox': var was = f.value; f.value = was === 'On' ? 'Off' : 'On'; eq(f.value === was, false, n); break;
        case 'radiobutton': f.value = 'On'; eq(f.value, 'On', n); break;
        case 'combobox': if (f.numItems > 1) { f.value = '1'; eq(f.value, f.getItemAt(1), n); } break;
        case 'listbox': f.insertItemAt('a', 'b', -1); eq(f.getItemAt(f.numItems, true), 'a', n); f.deleteItemAt(0); break;
      }
      return f.type;
    }
  )JS";
  int ran = 0;
  for (const char* name : {"pdfjs/textfields.pdf", "pdfjs/annotation-button-widget.pdf",
                           "pdfjs/annotation-choice-widget.pdf"}) {
    std::vector<uint8_t> bytes;
    // A file that cannot be read is passed over; the test is skipped only when none of the three
    // was there.
    if (!testsupport::readFile(dir + "/" + name, bytes)) continue;
    auto opened = openBytes(bytes);
    ASSERT_NE(opened->handle, nullptr) << name;
    std::string script = kByKind;
    // One call per name, each on its own line. The first that throws ends the run, and its text
    // contains the field name.
    for (const std::string& n : widgetNames(opened->handle.get())) script += "change(" + n + ");\n";
    runCase(Case{name, "", script, nullptr}, opened->handle.get());
    ran++;
  }
  if (ran == 0) GTEST_SKIP() << "no corpus forms";
}

// Allocations refused at points spread over a run that makes, uses and
// drops Field objects: every run ends (well, with an error, or by the fatal
// exit) with page references and content loads back at their start; the
// leak check at exit finds nothing.
TEST(FieldObject, RefusedAllocationsLeaveNothing) {
  if (formEngine() == nullptr) GTEST_SKIP() << "DejaVu Sans is not installed";
  // Runs without the prelude, so it calls neither eq nor raises. It covers an object dropped by
  // the collector, one whose document is closed under it, and values, options and colours that
  // allocate on the way.
  const std::string script =
      "var f = getField('plain'), c = getField('combo'); f.value = 'abc'; c.insertItemAt('x');"
      "var t = f.name + c.getItemAt(0) + f.rect.join() + f.fillColor.join(); f = null; Duktape.gc();"
      "var d = extractPages({nStart: 0, nEnd: 0}); var g = d.getField('max5'); d.closeDoc();"
      "getField('check').value = 'On';";
  auto first = openFixture(kFields);
  // Used for the first run only to count allocations. That run has to end ok, otherwise the count
  // would not cover the whole script.
  FailingAllocations counter(0, 0);
  {
    AnsweringHost host;
    ScriptRunOptions options;
    options.allocObserver = &counter;
    ASSERT_EQ(runDocumentScript(first->handle.get(), script.data(), script.size(), &host, formEngine(), options), ScriptRunResult::ok) << host.log();
  }
  // Spreads the refusals over at most 60 points, and the + 1 keeps the step from being 0 for short
  // runs. With 6000 allocations the step is 101, giving n = 1, 102, 203 and so on up to 5960.
  const int64_t step = counter.count() / 60 + 1;
  int fatal = 0, uncaught = 0;
  // Tries a limited refusal, after which memory is to be had again, and one that does not end. The
  // braces around 24 give it the type int64_t, as both elements of the list must have the same
  // type.
  for (const int64_t refuse : {int64_t{24}, FailingAllocations::kEveryLater}) {
    for (int64_t n = 1; n <= counter.count(); n += step) {
      // A run that was cut short may have changed the document half way, so each point starts from
      // a new one.
      auto fresh = openFixture(kFields);
      FailingAllocations fail(n, refuse);
      AnsweringHost host;
      ScriptRunOptions options;
      options.allocObserver = &fail;
      const ScriptRunResult r =
          runDocumentScript(fresh->handle.get(), script.data(), script.size(), &host, formEngine(), options);
      // Ending ok is accepted too, since a refused allocation may be survived; what counts is that
      // the script was run and that the two counts below are back at zero.
      EXPECT_NE(r, ScriptRunResult::notRun);
      fatal += r == ScriptRunResult::fatal;
      uncaught += r == ScriptRunResult::uncaught;
      EXPECT_EQ(extraPageReferences(fresh->handle.get()), 0) << n;
      EXPECT_EQ(pageContentLoads(fresh->handle.get()), 0) << n;
    }
  }
  // Both kinds of ending must have occurred at least once. Without this the loop could pass
  // although the refusals never reached the paths the test is for.
  EXPECT_GT(fatal, 0);
  EXPECT_GT(uncaught, 0);
}

}  // namespace
}  // namespace vex
