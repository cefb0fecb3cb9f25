// Script runs: results and host reports of a table of scripts, the inert
// global objects, text past U+FFFF both ways, runs that share nothing,
// documents not open for writing, runs on several threads, and allocations
// refused at every point of installation and evaluation.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "script_test_support.h"

namespace vex {
namespace {

// Spliced into the caughtScriptError script between double quotes, so a quote, backslash or line
// break added to this text would break that script.
constexpr const char* kNotSupported =
    "ERR:Functionality not supported in this configuration (for example, Adobe Reader)";

// One row of the table. The fields must agree: an ok row has a null text, an uncaught row has one.
// script_doc_test.cpp has another Case with other fields; the unnamed namespaces keep the two
// types apart if both files are linked into one program.
struct Case {
  const char* name;
  std::string script;
  ScriptRunResult result;
  const char* uncaught;  // the reported text, or a prefix ending in '*'; null: no report
};

// Scripts that check things themselves throw a text naming what failed.
const Case kCases[] = {
    {"empty", "", ScriptRunResult::ok, nullptr},
    {"throwNumber", "throw 5", ScriptRunResult::uncaught, "5"},
    {"syntax", "var = ;", ScriptRunResult::uncaught, "SyntaxError: *"},
    {"engineError", "null.x", ScriptRunResult::uncaught, "TypeError: *"},
    {"uncaughtScriptError", "statement.nextRow()", ScriptRunResult::uncaught, kNotSupported},
    {"caughtScriptError", R"JS(
      var e; try { statement.nextRow(); } catch (x) { e = x; }
      if (e.name !== "NotSupportedError") throw "name " + e.name;
      if (e.message !== ")JS" + std::string(kNotSupported) + R"JS(") throw "message " + e.message;
      if (e.extMessage !== e.message) throw "extMessage";
      if (e.fileName !== "null" || e.lineNumber !== "null") throw "fileName/lineNumber";
      if (e.toString() !== e.message || String(e) !== e.message) throw "toString";
      if (e instanceof Error) throw "instanceof Error";
      var seen = []; for (var k in e) seen.push(k);
      if (seen.join() !== "toString") throw "for-in " + seen.join();
      if (Object.keys(e).join() !== "toString") throw "keys";
      if (Object.getOwnPropertySymbols(e).length !== 0) throw "symbols";
      if (Object.getOwnPropertyNames(e).join() !== "toString,fileName,lineNumber,extMessage,message,name")
        throw "names " + Object.getOwnPropertyNames(e).join();
      e.name = "x"; if (e.name !== "NotSupportedError") throw "name written";
      var other; try { statement.execute(); } catch (x) { other = x; }
      if (other.name !== "NotSupportedError") throw "execute";
      if (e.toString.call({}) !== "ERR:Unspecified error cause") throw "toString of another object";
    )JS",
     ScriptRunResult::ok, nullptr},
    {"noOwnResult", R"JS(
      if (dbg.c() !== dbg) throw "c()"; if (dbg.c(4) !== 4) throw "c(4)";
      if (dbg.sv(1, 2, "z") !== "z") throw "last argument";
      if (catalog.remove() !== catalog || global.subscribe(7) !== 7) throw "others";
    )JS",
     ScriptRunResult::ok, nullptr},
    {"readOnlySloppy", R"JS(
      search.available = true; statement.rowCount = 9; dbg.bps = 1; security.validateSignaturesOnOpen = true;
      if (search.available !== false || statement.rowCount !== 0 || !Array.isArray(dbg.bps)) throw "changed";
      if (security.validateSignaturesOnOpen !== false) throw "security";
      var u = util.crackURL("http://h:80/p"); u.nPort = "80"; if (u.nPort !== "") throw "nPort";
    )JS",
     ScriptRunResult::ok, nullptr},
    {"readOnlyStrict", R"JS('use strict';
      var kinds = 0;
      try { search.available = true; } catch (e) { if (e instanceof TypeError) kinds++; }
      try { spell.languages = []; } catch (e) { if (e instanceof TypeError) kinds++; }
      if (kinds !== 2 || search.available !== false) throw "strict writes " + kinds;
    )JS",
     ScriptRunResult::ok, nullptr},
    {"inertAnswers", R"JS(
      function eq(a, b, what) { if (a !== b) throw what + ": " + a; }
      eq(ADBC.SQLT_NTEXT, 21, "SQLT_NTEXT"); eq(ADBC.TimeStamp, 6, "TimeStamp"); eq(ADBC.SQLT_BIGINT, 0, "BIGINT");
      eq(security.PPKLiteHandler, 1, "PPKLite"); eq(security.APSHandler, 2, "APS");
      eq(search.wordMatching, "BooleanQuery", "wordMatching");
      search.wordMatching = "MatchPhrase"; eq(search.wordMatching, "MatchPhrase", "wordMatching set");
      eq(util.printf("%d", 5), "", "printf"); eq(util.printd("yyyy", new Date()), "", "printd");
      eq(util.crackURL("http://x:8080/").nPort, "", "nPort"); eq(util.crackURL().cScheme, "", "cScheme");
      eq(catalog.isIdle, true, "isIdle"); eq(catalog.jobs.length, 0, "jobs");
      eq(ADBC.newConnection(), null, "newConnection"); eq(ADBC.getDataSourceList().length, 0, "sources");
      eq(SOAP.response(), false, "response"); eq(SOAP.resolveService(), "", "resolveService");
      eq(spell.check("x"), false, "check"); eq(spell.checkWord("x"), null, "checkWord");
      eq(statement.getColumnArray().length, 0, "columns"); eq(statement.columnCount, 0, "columnCount");
      eq(XMLData.parse("<a/>"), null, "parse"); eq(Collab.documentToStream(), null, "Collab");
      eq(security.exportToFile(), "", "exportToFile"); eq(search.maxDocs, 0, "maxDocs");
      if (util.xmlToSpans() === util.xmlToSpans()) throw "new arrays";
      var d = Object.getOwnPropertyDescriptor(search, "available");
      if (d.writable || d.enumerable || d.configurable) throw "read-only attributes";
      d = Object.getOwnPropertyDescriptor(search, "attachments");
      if (!d.writable || !d.enumerable || !d.configurable) throw "plain attributes";
      if (Object.keys(search).indexOf("available") >= 0) throw "read-only enumerable";
    )JS",
     ScriptRunResult::ok, nullptr},
    {"supplementaryIn", "var s = '\xF0\x9F\x98\x80'; if (s.length !== 2 || s.charCodeAt(0) !== 0xD83D || "
                        "s.charCodeAt(1) !== 0xDE00) throw 'length ' + s.length;",
     ScriptRunResult::ok, nullptr},
    {"supplementaryOut", "throw \"\\uD83D\\uDE00\"", ScriptRunResult::uncaught, "\xF0\x9F\x98\x80"},
    {"loneHalfOut", "throw 'a\\uD800b'", ScriptRunResult::uncaught, "a\xED\xA0\x80" "b"},
    {"nulOut", "throw 'a\\u0000b'", ScriptRunResult::uncaught, "a\xC0\x80" "b"},
    {"overTheCap", "new ArrayBuffer(300 * 1024 * 1024)", ScriptRunResult::uncaught, "Error: alloc failed"},
    {"nativeRecursion", "function f() { [1].forEach(f); } f();", ScriptRunResult::uncaught, "RangeError: *"},
};

// "SyntaxError: *" compares just the first 13 characters, so the wording after the kind of error
// is left to the engine. A text shorter than the prefix does not match.
bool textMatches(const std::string& got, const char* want) {
  const std::string w(want);
  if (!w.empty() && w.back() == '*') return got.compare(0, w.size() - 1, w, 0, w.size() - 1) == 0;
  return got == w;
}

// Runs all rows on one document but gives each a new host, so the calls checked belong to that row
// alone.
TEST(ScriptRun, TableOfScripts) {
  ScriptDoc doc;
  for (const Case& c : kCases) {
    RecordingHost host;
    const ScriptRunResult r = runScript(doc.get(), c.script, host);
    // Gathered before the checks for use in their messages: a script that checks itself throws the
    // name of the failed check, and it arrives in call.text.
    std::string reported;
    for (auto& call : host.calls) reported += call.name + "(" + std::to_string(call.code) + ", " + call.text + ") ";
    EXPECT_EQ(static_cast<int>(r), static_cast<int>(c.result)) << c.name << ": " << reported;
    if (c.uncaught == nullptr) {
      // A row that ends well must make no host call of any sort, so a stray question to the host
      // fails it too.
      EXPECT_TRUE(host.calls.empty()) << c.name << ": " << reported;
    } else {
      // An ASSERT, since calls[0] is read next. Exactly one call means the error is reported once
      // and nothing else reaches the host.
      ASSERT_EQ(host.calls.size(), 1u) << c.name;
      EXPECT_EQ(host.calls[0].name, "OnUncaughtException") << c.name;
      EXPECT_EQ(host.calls[0].code, 1) << c.name;
      EXPECT_TRUE(textMatches(host.calls[0].text, c.uncaught)) << c.name << ": " << host.calls[0].text;
    }
  }
}

// Each run lacks one thing it cannot do without: a document, a script text, a host, or a document
// open for writing. notRun sets this apart from a script that ran and failed.
TEST(ScriptRun, RefusedRunsMakeNoCallback) {
  ScriptDoc doc;
  RecordingHost host;
  EXPECT_EQ(runDocumentScript(nullptr, "1", 1, &host, nullptr), ScriptRunResult::notRun);
  EXPECT_EQ(runDocumentScript(doc.get(), nullptr, 0, &host, nullptr), ScriptRunResult::notRun);
  EXPECT_EQ(runDocumentScript(doc.get(), "1", 1, nullptr, nullptr), ScriptRunResult::notRun);
  // Comes last, because the document stays closed to writing for the rest of the test. The script
  // throws, so had it been evaluated the host would hold a report and the final check would fail.
  doc.get()->writable = 0;
  EXPECT_EQ(runScript(doc.get(), "throw 1", host), ScriptRunResult::notRun);
  EXPECT_TRUE(host.calls.empty());
}

// The first run leaves marks in four places: a var, a property set through this, and new
// properties on dbg and search. The second run, on the same document, must find none of them. It
// uses typeof for the variables, since reading an undeclared name would itself throw.
TEST(ScriptRun, GlobalsOfOneRunAreGoneInTheNext) {
  ScriptDoc doc;
  RecordingHost host;
  ASSERT_EQ(runScript(doc.get(), "var kept = 1; this.other = 2; dbg.extra = 3; search.available2 = 4;", host),
            ScriptRunResult::ok);
  EXPECT_EQ(runScript(doc.get(),
                      "if (typeof kept !== 'undefined' || typeof other !== 'undefined' || 'extra' in dbg ||"
                      " 'available2' in search) throw 'kept';",
                      host),
            ScriptRunResult::ok);
  EXPECT_TRUE(host.calls.empty());
}

// Each thread has a document, hosts and a counter of its own, so the test needs no lock; what is
// tried out is state that the runs themselves might share.
TEST(ScriptRun, TwoDocumentsOnTwoThreads) {
  ScriptDoc a, b;
  int okA = 0, okB = 0;
  auto loop = [](DocHandle* doc, int* ok) {
    for (int i = 0; i < 40; i++) {
      RecordingHost host;
      // nextRow throws a script error that is caught here, so building and catching errors also
      // happens on both threads at once.
      const std::string script = "var a = []; for (var i = 0; i < 200; i++) a.push({n: 'v' + i});"
                                 "try { statement.nextRow(); } catch (e) {} if (a.length !== 200) throw 1;";
      // Good runs are counted and compared after the joins, when the threads no longer write to
      // the counters.
      if (runScript(doc, script, host) == ScriptRunResult::ok && host.calls.empty()) ++*ok;
    }
  };
  std::thread ta(loop, a.get(), &okA);
  std::thread tb(loop, b.get(), &okB);
  ta.join();
  tb.join();
  EXPECT_EQ(okA, 40);
  EXPECT_EQ(okB, 40);
}

// Allocations refused from the n-th on, n over installation and
// evaluation, until a run needs no more than it was given: every run ends
// (true, or false and one report), and the leak check at exit finds nothing.
// Refusals without end leave only the fatal exit; a run of refusals longer
// than the engine's retries, then memory again, is an ordinary error.
struct RefusalOutcomes {
  // Taken from the one run that was refused nothing, so it is what the script needs undisturbed.
  int64_t allocations = 0;
  int ok = 0, uncaught = 0, fatal = 0;
};

// Sets no upper bound for n: the loop ends once n lies beyond the last allocation of a run. If a
// script needs 500, with step 1 the runs from 1 to 500 are refused something, and 501 is left
// alone and ends the loop. The step must be positive, and the script must leave doc fit for the
// next run, as all runs share it.
RefusalOutcomes refuseAtEveryPoint(DocHandle* doc, const std::string& script, int64_t refuseCount, int64_t step) {
  RefusalOutcomes out;
  for (int64_t n = 1;; n += step) {
    FailingAllocations fail(n, refuseCount);
    RecordingHost host;
    ScriptRunOptions options;
    options.allocObserver = &fail;
    const ScriptRunResult r = runScript(doc, script, host, options);
    if (!fail.refused()) {
      EXPECT_EQ(r, ScriptRunResult::ok);
      out.allocations = fail.count();
      break;
    }
    EXPECT_NE(r, ScriptRunResult::notRun) << n;
    // A refused run can still end well, for instance when the engine gets its memory on another
    // try. Each comparison adds 0 or 1.
    out.ok += r == ScriptRunResult::ok;
    out.fatal += r == ScriptRunResult::fatal;
    out.uncaught += r == ScriptRunResult::uncaught;
    // The fatal exit reports as well: whichever way a run fails the host hears of it once, and a
    // run that ends well is silent.
    EXPECT_EQ(host.calls.size(), r == ScriptRunResult::ok ? 0u : 1u) << n;
    if (!host.calls.empty()) EXPECT_EQ(host.calls[0].name, "OnUncaughtException") << n;
  }
  return out;
}

TEST(ScriptRun, AllocationFailuresAtEveryPoint) {
  ScriptDoc doc;
  const std::string script =
      "var a = []; for (var i = 0; i < 20; i++) a.push({k: 'x' + i, s: String(i)});"
      "try { statement.nextRow(); } catch (e) { a.push(e.message); } JSON.stringify(a);";
  const RefusalOutcomes endless = refuseAtEveryPoint(doc.get(), script, FailingAllocations::kEveryLater, 1);
  // A low count would mean that the observer missed the engine's allocations and the loop tried
  // next to nothing.
  EXPECT_GT(endless.allocations, 100);
  EXPECT_GT(endless.fatal, 0);
  // Memory is there again after 24 refusals, so an error can be built and reported in the ordinary
  // way, and at least one run must end so.
  const RefusalOutcomes window = refuseAtEveryPoint(doc.get(), script, 24, 1);
  EXPECT_GT(window.uncaught, 0);
  printf("allocations %lld; refused without end: %d fatal, %d uncaught, %d ok; refused 24: %d fatal, %d uncaught, %d ok\n",
         static_cast<long long>(endless.allocations), endless.fatal, endless.uncaught, endless.ok, window.fatal,
         window.uncaught, window.ok);
}

// o refers to itself, so counting references alone would not free it, and its 1000 characters
// would stay behind from each of the 200 runs. The end of a run has to free such cycles too.
TEST(ScriptRun, RepeatedRunsLeaveNothing) {
  ScriptDoc doc;
  for (int i = 0; i < 200; i++) {
    RecordingHost host;
    ASSERT_EQ(runScript(doc.get(), "var o = {a: [1, 2, 3], s: 'x'.repeat(1000)}; o.self = o;", host),
              ScriptRunResult::ok);
  }
}

}  // namespace
}  // namespace vex
