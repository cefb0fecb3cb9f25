// Scripts that would never end, or end only after minutes: each stops when
// its processor time runs out (a small budget here), even when it catches
// every error, reports the timeout to the host once, answers its own
// result, and the next run on the document works. Also: the engine's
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
