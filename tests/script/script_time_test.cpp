// Scripts that would never end, or end only after minutes: each stops when
// its processor time runs out (a small budget here), even when it catches
// every error, reports the timeout to the host once, answers its own
// result, and the next run on the document works. The guarded builtins
// (string searches, sort) answer as the engine's own. Also: the engine's
// recursion stops short of the end of a small thread stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "script/script_engine_hooks.h"
#include "script_test_support.h"

namespace vex {
namespace {

constexpr int64_t kBudgetMs = 150;

int64_t threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

struct Case {
  const char* name;
  const char* script;
};

// Each runs for minutes or without end when nothing stops it.
const Case kEndless[] = {
    {"loop", "while (true) {}"},
    {"loopCaught", "for (;;) { try { while (true) {} } catch (e) {} }"},
    {"loopCaughtFinally", "for (;;) { try { for (;;) {} } catch (e) { continue; } finally { continue; } }"},
    {"allocations", "for (;;) { var a = []; for (var i = 0; i < 1000; i++) a.push({i: i, s: 'v' + i}); }"},
    {"bigAllocationsCaught",
     "var s = 'x'.repeat(1 << 23); for (;;) { try { var t = s + 'y'; t = null; } catch (e) {} }"},
    {"backtracking", "/(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!')"},
    {"backtrackingCaught",
     "for (;;) { try { /(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!'); } catch (e) {} }"},
    {"jsonNesting", "JSON.parse(Array(1000001).join('['))"},
    {"jsonNestingCaught", "var s = Array(1001).join('['); for (;;) { try { JSON.parse(s); } catch (e) {} }"},
    {"recursionCaught", "function f() { try { f(); } catch (e) { f(); } } f();"},
    {"nativeRecursionCaught", "function f() { try { [1].forEach(f); } catch (e) { [1].forEach(f); } } f();"},
    {"coroutine", "Duktape.Thread.resume(new Duktape.Thread(function () { for (;;) {} }));"},
    {"finalizerAtRefcountZero", "var o = {}; Duktape.fin(o, function () { for (;;) {} }); o = null; for (;;) {}"},
    {"sortComparator", "[3, 1, 2, 5, 4].sort(function () { for (;;) {} });"},
    {"getterLoop", "var o = {}; Object.defineProperty(o, 'x', {get: function () { for (;;) {} }}); o.x;"},
    {"evalLoop", "eval('for (;;) { try { eval(\"while (1) {}\"); } catch (e) {} }');"},
    // Builtins that scan in C: a search of half a string's length for a
    // near match costs the product of both lengths (16 MiB: about 25
    // minutes each); a sort without a compare function compares in C.
    {"indexOfHuge", "var h = 'a'.repeat(1 << 24), q = 'a'.repeat(1 << 23) + 'b'; h.indexOf(q);"},
    {"lastIndexOfHuge", "var h = 'a'.repeat(1 << 24), q = 'a'.repeat(1 << 23) + 'b'; h.lastIndexOf(q);"},
    {"includesCaught",
     "var h = 'a'.repeat(1 << 24), q = {toString: function () { return 'a'.repeat(1 << 23) + 'b'; }};"
     " for (;;) { try { h.includes(q); } catch (e) {} }"},
    {"splitHuge", "var h = 'a'.repeat(1 << 24); h.split('a'.repeat(1 << 23) + 'b');"},
    {"replaceHuge", "var h = 'a'.repeat(1 << 24); h.replace('a'.repeat(1 << 23) + 'b', 'x');"},
    {"indexOfOnAnObject",
     "String.prototype.indexOf.call({toString: function () { return 'a'.repeat(1 << 24); }},"
     " 'a'.repeat(1 << 23) + 'b');"},
    {"sortStrings", "var a = []; for (var i = 0; i < 4000000; i++) a.push('x'); for (;;) a.sort();"},
};

TEST(ScriptTime, EndlessScriptsStopWithinTheirTime) {
  ScriptDoc doc;
  for (const Case& c : kEndless) {
    RecordingHost host;
    ScriptRunOptions options;
    options.cpuBudgetMs = kBudgetMs;
    const int64_t start = threadCpuMs();
    const ScriptRunResult r = runScript(doc.get(), c.script, host, options);
    const int64_t used = threadCpuMs() - start;
    EXPECT_EQ(r, ScriptRunResult::outOfTime) << c.name << ": " << host.log();
    ASSERT_EQ(host.calls.size(), 1u) << c.name << ": " << host.log();
    EXPECT_EQ(host.calls[0].name, "OnUncaughtException") << c.name;
    EXPECT_EQ(host.calls[0].code, kScriptErrorCode) << c.name;
    EXPECT_EQ(host.calls[0].text, kScriptOutOfTimeText) << c.name;
    // The budget, the half more of the hard stop, and room for the heap's
    // creation and end on a loaded machine.
    EXPECT_LT(used, kBudgetMs * 3 / 2 + 1500) << c.name;
    printf("%s: stopped after %lld ms of processor time\n", c.name, static_cast<long long>(used));
    RecordingHost next;
    EXPECT_EQ(runScript(doc.get(), "var n = 0; for (var i = 0; i < 1000; i++) n += i; if (n !== 499500) throw n;",
                        next, options),
              ScriptRunResult::ok)
        << c.name << ": " << next.log();
  }
}

// A finalizer that loops when the heap goes, after the script ended well:
// stopped too, and reported.
TEST(ScriptTime, FinalizerAtTheHeapsEndStops) {
  ScriptDoc doc;
  RecordingHost host;
  ScriptRunOptions options;
  options.cpuBudgetMs = kBudgetMs;
  EXPECT_EQ(runScript(doc.get(), "var kept = {}; Duktape.fin(kept, function () { for (;;) {} });", host, options),
            ScriptRunResult::outOfTime);
  ASSERT_EQ(host.calls.size(), 1u) << host.log();
  EXPECT_EQ(host.calls[0].text, kScriptOutOfTimeText);
}

// Scripts within their time are not disturbed by the checks.
TEST(ScriptTime, ScriptsWithinTheirTimeRunToTheirEnd) {
  ScriptDoc doc;
  RecordingHost host;
  ScriptRunOptions options;
  options.cpuBudgetMs = 5000;
  EXPECT_EQ(runScript(doc.get(), R"JS(
      var n = 0; for (var i = 0; i < 300000; i++) n += i % 7;
      if (!/^(a+)+b$/.test('aaaab')) throw 're';
      var deep = Array(900).join('[') + Array(900).join(']');
      if (JSON.stringify(JSON.parse(deep)).length !== deep.length) throw 'json';
      function depth(k) { return k === 0 ? 0 : 1 + depth(k - 1); }
      if (depth(5000) !== 5000) throw 'depth';
      var caught = 0; for (var j = 0; j < 100; j++) { try { null.x; } catch (e) { caught++; } }
      if (caught !== 100) throw 'caught';
    )JS",
                      host, options),
            ScriptRunResult::ok)
      << host.log();
}

// The guarded builtins answer as the engine's own: results, coercion
// order and count, lengths and names, errors.
TEST(ScriptTime, GuardedBuiltinsAnswerAsTheEngine) {
  ScriptDoc doc;
  RecordingHost host;
  EXPECT_EQ(runScript(doc.get(), R"JS(
      function check(got, want, what) { if (got !== want) throw what + ': ' + got + ' !== ' + want; }
      var s = 'h\u00e9llo w\u00f6rld h\u00e9llo \ud83d\ude00 end';
      check(s.indexOf('h\u00e9llo'), 0, 'indexOf');
      check(s.indexOf('h\u00e9llo', 1), 12, 'indexOf from');
      check(s.indexOf('h\u00e9llo', NaN), 0, 'indexOf NaN');
      check(s.indexOf('\ude00'), 19, 'indexOf half a pair (kept as two units)');
      check(s.indexOf('end', 1e9), -1, 'indexOf past the end');
      check(s.indexOf('', 4), 4, 'indexOf empty');
      check(s.lastIndexOf('h\u00e9llo'), 12, 'lastIndexOf');
      check(s.lastIndexOf('h\u00e9llo', 11), 0, 'lastIndexOf from');
      check(s.lastIndexOf('o', NaN), 16, 'lastIndexOf NaN');
      check(s.includes('w\u00f6r'), true, 'includes');
      check(s.includes('w\u00f6r', 8), false, 'includes from');
      check(s.split(' ').join('|'), 'h\u00e9llo|w\u00f6rld|h\u00e9llo|\ud83d\ude00|end', 'split');
      check(s.split(' ', 2).join('|'), 'h\u00e9llo|w\u00f6rld', 'split limit');
      check(s.split(/o/).length, 3, 'split regexp');
      check(s.replace('h\u00e9llo', '[$&]'), '[h\u00e9llo] w\u00f6rld h\u00e9llo \ud83d\ude00 end', 'replace');
      check(s.replace(/l+/g, 'L'), 'h\u00e9Lo w\u00f6rLd h\u00e9Lo \ud83d\ude00 end', 'replace regexp');
      check(s.replace('w', function (m, at, all) { return at + ':' + (all === s); }).substr(6, 6), '6:true', 'replacer');
      var order = [];
      var a = {toString: function () { order.push('this'); return 'abcabc'; }};
      var b = {toString: function () { order.push('search'); return 'c'; }};
      var c = {valueOf: function () { order.push('position'); return 3; }};
      check(String.prototype.indexOf.call(a, b, c), 5, 'coerced');
      check(order.join(','), 'this,search,position', 'coercion order');
      var threw = ''; try { String.prototype.indexOf.call(null, 'x'); } catch (e) { threw = e.name; }
      check(threw, 'TypeError', 'null this');
      threw = ''; try { 'abc'.includes(/b/); } catch (e) { threw = e.name; }
      check(threw, 'TypeError', 'includes regexp');
      check(String.prototype.indexOf.length, 1, 'length');
      check(String.prototype.split.length, 2, 'split length');
      check(Array.prototype.sort.name, 'sort', 'name');
      check([10, 9, 1, undefined, 'b', , 'a', 2].sort().join(), '1,10,2,9,a,b,,', 'sort');
      // The engine's own string order (its < on strings): code points of its encoding.
      var byLess = function (x, y) { x = String(x); y = String(y); return x < y ? -1 : x > y ? 1 : 0; };
      var mixed = ['\ud83d\ude00', '\uffff', 'z', '\u00e9', 10, 9, 'Z'];
      check(mixed.slice().sort().join(), mixed.slice().sort(byLess).join(), 'sort code points');
      check([3, 1, 2].sort(function (x, y) { return y - x; }).join(), '3,2,1', 'sort compare');
      var o = {length: 3, 0: 'c', 1: 'a', 2: 'b'};
      check(Array.prototype.sort.call(o)[0], 'a', 'sort array-like');
      var h = 'a'.repeat(1 << 12); var q = 'a'.repeat(1 << 11) + 'b';
      check((h + q).indexOf(q), 4096, 'long search');
      check((q + h).lastIndexOf(q), 0, 'long search backward');
      check((h + q + h).split(q).length, 2, 'long split');
    )JS",
                      host),
            ScriptRunResult::ok)
      << host.log();
}

// Runs on a thread with a small stack (as application threads may have):
// the engine's native recursion ends in a RangeError, not past the stack.
struct SmallStackRun {
  DocHandle* doc;
  const char* script;
  ScriptRunResult result;
  std::string log;
};

void* runOnSmallStack(void* arg) {
  auto* run = static_cast<SmallStackRun*>(arg);
  RecordingHost host;
  run->result = runScript(run->doc, run->script, host);
  run->log = host.log();
  return nullptr;
}

TEST(ScriptTime, NativeRecursionStopsShortOfASmallStack) {
  ScriptDoc doc;
  const char* scripts[] = {
      "function f() { [1].forEach(f); } f();",
      "var o = {}; o.toString = function () { return String(o); }; String(o);",
      "/(?:a|b)*c/.test('ab'.repeat(6000));",
      "eval(Array(2400).join('(') + '1' + Array(2400).join(')'));",
  };
  for (const char* script : scripts) {
    SmallStackRun run{doc.get(), script, ScriptRunResult::ok, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size_t{1} << 20);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, runOnSmallStack, &run), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(run.result, ScriptRunResult::uncaught) << script << ": " << run.log;
    EXPECT_NE(run.log.find("RangeError"), std::string::npos) << script << ": " << run.log;
  }
}

}  // namespace
}  // namespace vex
