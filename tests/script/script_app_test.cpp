// app, console and color: alert forms with the host calls they make,
// console commands, the fixed facts and constants, documents made by
// newDoc and opened by openDoc (consent, long paths, failed opens, no
// temporary path), and the colour arrays.
#include <gtest/gtest.h>

#include <string>

#include "script_doc_test_support.h"
#include "test_support.h"

namespace vex {
namespace {

// Runs small scripts on a PDF fixture through a host that logs what the engine asks of it, then
// compares the run's result and that log with what is expected. The scripts check their own values
// and throw a short string on a mismatch, so a wrong value turns the result from ok to uncaught
// and the string shows up in the printed log. Settings on the host, such as its alert answer or
// whether it gives temporary paths, must be made before the run. The scripts that make or open
// documents add checks on call counts and on the saved file.
struct HostCase {
  const char* script;
  // Compared as a whole: calls are joined by "; " and an empty string means the host must not be
  // called at all.
  const char* calls;  // the host's log
  // What the host returns from an alert. Rows expecting 1 keep this at 4, which shows that the 1
  // does not come from the host.
  int32_t alertAnswer;
};

// The logged number is the alert type: the third positional argument or nType, with 0 when it is
// absent or NaN. So ('Hi', 1, 3) logs 3, while ('Hi', 1) logs 0 because the second argument is not
// passed on. Forms that are not accepted return 1 without asking the host. The escaped pair D83D
// DE00 must arrive as the four UTF-8 bytes F0 9F 98 80.
const HostCase kHostCases[] = {
    {"if (app.alert('Hi') !== 4) throw 'answer';", "OnAlert(0, Hi|<null>)", 4},
    {"app.alert({cMsg: 'Hi', cTitle: 'T', nType: 2, nIcon: 1});", "OnAlert(2, Hi|T)", 4},
    {"app.alert({cMsg: 'Hi'});", "OnAlert(0, Hi|<null>)", 4},
    {"app.alert({});", "OnAlert(0, <null>|<null>)", 4},
    {"app.alert({cMsg: 'x', nType: NaN});", "OnAlert(0, x|<null>)", 4},
    {"app.alert('Hi', 1);", "OnAlert(0, Hi|<null>)", 4},
    {"if (app.alert('Hi', 1, 3) !== 7) throw 'answer';", "OnAlert(3, Hi|<null>)", 7},
    {"if (app.alert(5) !== 1) throw 'number';", "", 4},
    {"if (app.alert('a', 'b') !== 1 || app.alert('a', 1, 2, 3) !== 1) throw 'forms';", "", 4},
    {"app.alert('\\uD83D\\uDE00');", "OnAlert(0, \xF0\x9F\x98\x80|<null>)", 4},
    {"try { app.alert(); } catch (e) { if (e.name !== 'MissingArgError') throw e; }", "", 4},
    {"console.println('x');", "OnConsole(2, x)", 4},
    {"console.println(12);", "OnConsole(2, 12)", 4},
    {"console.println('x', 'y'); console.println();", "", 4},
    {"console.clear(); console.hide(); console.show();", "OnConsole(0, ); OnConsole(1, ); OnConsole(3, )", 4},
    {"if (console.show(9) !== 9 || console.clear() !== console) throw 'results';", "OnConsole(3, ); OnConsole(0, )", 4},
    {"var p = console.println; try { p('x'); } catch (e) { if (e.name !== 'TypeError') throw e; }", "", 4},
    {"app.launchURL('http://example.com/'); app.beep(); app.setTimeOut('x', 1);", "", 4},
};

TEST(ScriptApp, AlertAndConsoleCalls) {
  for (const HostCase& c : kHostCases) {
    // A new document and host for each row keep one row's calls and changes out of the next.
    FixtureDoc doc("pages5.pdf");
    AnsweringHost host;
    host.alertAnswer = c.alertAnswer;
    EXPECT_EQ(runOn(doc.get(), c.script, host), ScriptRunResult::ok) << c.script << ": " << host.log();
    // Needed besides the result: a script can finish normally and still have made an extra call,
    // or missed one.
    EXPECT_EQ(host.log(), c.calls) << c.script;
  }
}

TEST(ScriptApp, FixedFactsAndConstants) {
  FixtureDoc doc("pages5.pdf");
  AnsweringHost host;
  // eq compares with ===, so arrays are joined to text first, while convert and beep() are checked
  // for returning the very same object. In the loop over names, got starts empty, so a member that
  // throws nothing fails as well as one that throws the wrong error.
  const char* script = R"JS(
    function eq(a, b, what) { if (a !== b) throw what + ': ' + a; }
    eq(app.platform, 'ANDROID', 'platform'); app.platform = 'x'; eq(app.platform, 'ANDROID', 'platform set');
    app.toolbar = false; eq(app.toolbar, false, 'toolbar');
    eq(app.viewerType, 'Exchange-Pro', 'viewerType'); eq(app.viewerVersion, 1, 'viewerVersion');
    eq(app.language, 'ENU', 'language'); eq(app.fromPDFConverters.join(), 'com.vexlor.pdf,com.vexlor.duktape', 'conv');
    eq(app.constants.align.right, 3, 'align'); eq(app.media.align.topCenter, 2, 'topCenter');
    eq(app.media.align.centerRight, 6, 'centerRight'); eq(app.media.closeReason.docChange, 11, 'docChange');
    eq(app.media.openCode.widest, 7, 'openCode'); eq(app.media.windowType.seeking, 6, 'windowType');
    eq(app.media.version, 1, 'version'); eq(app.media.getPlayers(), null, 'getPlayers');
    eq(app.media.computeFloatWinRect().join(), '0,0,0,0', 'rect'); eq(app.media.canPlayOrAlert(), false, 'canPlay');
    eq(app.execDialog(), 'cancel', 'execDialog'); eq(app.addToolButton(), 0, 'addToolButton');
    eq(app.mailGetAddrs(), undefined, 'mailGetAddrs'); eq(app.newFDF(), null, 'newFDF');
    eq(app.beep(), app, 'beep'); eq(app.beep(7), 7, 'beep 7');
    var names = {beginPriv: 'GeneralError', getPath: 'GeneralError', browseForDoc: 'GeneralError',
                 trustedFunction: 'NotAllowedError', trustPropagatorFunction: 'NotAllowedError'};
    for (var n in names) { var got = ''; try { app[n](); } catch (e) { got = e.name; } eq(got, names[n], n); }
    eq(color.red.join(), 'RGB,1,0,0', 'red'); eq(color.dkGray.join(), 'G,0.25', 'dkGray');
    eq(color.cyan.join(), 'CMYK,1,0,0,0', 'cyan'); eq(color.transparent.join(), 'T', 'transparent');
    eq(color.convert(color.red, 'G'), color, 'convert'); eq(color.equal(color.red, color.red), false, 'equal');
    if (!Array.isArray(color)) throw 'color is an array';
  )JS";
  EXPECT_EQ(runOn(doc.get(), script, host), ScriptRunResult::ok) << host.log();
}

TEST(ScriptApp, NewDoc) {
  FixtureDoc doc("pages5.pdf");
  AnsweringHost host;
  const std::string out = scratchFile("new.pdf");
  // The size arguments add no page, so the count is 0 until newPage. The last checks run after
  // saveAs to show that the object still works once saved. A failure stops the test here because
  // the page count below needs the saved file.
  ASSERT_EQ(runOn(doc.get(),
                  "var d = app.newDoc({nWidth: 1, nHeight: 2}); if (d.numPages !== 0) throw 'pages';"
                  "d.newPage({}); d.info.Title = 'made'; d.saveAs(" + jsString(out) + ");"
                  "if (d.bookmarkRoot.doc !== d || d.info.Title !== 'made') throw 'doc';",
                  host),
            ScriptRunResult::ok)
      << host.log();
  EXPECT_EQ(host.count("OnTmpFile"), 2);  // the document's file and its cache file
  // Without qpdf only the page count of the saved file goes unchecked; the rest of the test still
  // runs.
  if (testsupport::haveTool("qpdf")) {
    std::string pages;
    testsupport::runCommand("qpdf --show-npages " + testsupport::shellQuote(out), &pages);
    EXPECT_EQ(pages, "1\n");
  }
  // A host that gives no temporary path makes newDoc return null, not throw.
  AnsweringHost none;
  none.giveTmpPaths = false;
  EXPECT_EQ(runOn(doc.get(), "if (app.newDoc() !== null) throw 'made';", none), ScriptRunResult::ok) << none.log();
}

TEST(ScriptApp, OpenDoc) {
  FixtureDoc doc("pages5.pdf");
  const std::string fixture = testsupport::fixturePath("script/pages5.pdf");
  // Scripts open a scratch copy, so the fixture itself is not the file being worked on.
  const std::string copy = scratchFile("open.pdf");
  {
    std::vector<uint8_t> bytes;
    testsupport::readFile(fixture, bytes);
    testsupport::writeFile(copy, bytes.data(), bytes.size());
  }
  // One openDoc script with the host's behaviour and the outcome. In the first row the string
  // 'alive' has no matching name, so its own catch throws it again and the row fails if the closed
  // document still answers.
  struct OpenCase {
    std::string script;
    // 4 lets the document open; 1 refuses and ends in the "not allowed" error.
    int32_t answer;
    bool tmp;
    // Consent is asked even when the file is missing, is no PDF or gets no temporary path. The
    // path of 1 + 1023 = 1024 characters is turned down before any question.
    int alerts;
    // Null when the script must end normally, otherwise the error text the host receives last.
    const char* uncaught;
  } cases[] = {
      {"var d = app.openDoc(" + jsString(copy) + "); if (d.numPages !== 5 || d.title.length !== 170) throw 'open';"
       "d.closeDoc(); try { d.numPages; throw 'alive'; } catch (e) { if (e.name !== 'DeadObjectError') throw e; }",
       4, true, 1, nullptr},
      {"if (app.openDoc({cPath: " + jsString(copy) + "}).numPages !== 5) throw 'object form';", 4, true, 1, nullptr},
      {"app.openDoc(" + jsString(copy) + ");", 1, true, 1, "ERR:Method or property is not allowed for security reasons"},
      {"if (app.openDoc(" + jsString(copy) + ") !== null) throw 'no tmp';", 4, false, 1, nullptr},
      {"if (app.openDoc(" + jsString(testsupport::scratchDir() + "/missing.pdf") + ") !== null) throw 'missing';", 4,
       true, 1, nullptr},
      {"if (app.openDoc(" + jsString(testsupport::fixturePath("script/make_fixtures.py")) + ") !== null) throw 'not pdf';",
       4, true, 1, nullptr},
      {"if (app.openDoc('/' + 'x'.repeat(1023)) !== null) throw 'long';", 4, true, 0, nullptr},
      {"if (app.openDoc('') !== null || app.openDoc({cPath: ''}) === undefined) throw 'empty';", 4, true, 1, nullptr},
  };
  for (const OpenCase& c : cases) {
    AnsweringHost host;
    host.alertAnswer = c.answer;
    host.giveTmpPaths = c.tmp;
    const ScriptRunResult r = runOn(doc.get(), c.script, host);
    if (c.uncaught == nullptr) {
      EXPECT_EQ(r, ScriptRunResult::ok) << c.script << ": " << host.log();
    } else {
      EXPECT_EQ(r, ScriptRunResult::uncaught) << c.script;
      // The consent alert is logged first and the error after it, so the error is read from the
      // back and the alert below from the front.
      EXPECT_EQ(host.calls.back().text, c.uncaught);
    }
    EXPECT_EQ(host.count("OnAlert"), c.alerts) << c.script << ": " << host.log();
    // With no alert expected the log may be empty, so its first entry is not read.
    if (c.alerts > 0) {
      // Searching backwards from position 0 can match only at the start, so this tests the prefix
      // and leaves the rest of the message free.
      EXPECT_EQ(host.calls[0].text.rfind("Allow the script to open ", 0), 0u) << host.log();
    }
  }
}

}  // namespace
}  // namespace vex
