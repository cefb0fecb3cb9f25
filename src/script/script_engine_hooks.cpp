#include "script/script_engine_hooks.h"

#include <duktape.h>
#include <pthread.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/script_run_state.h"

namespace vex {

namespace {

thread_local ScriptRunState* tCurrentRun = nullptr;

// The native stack kept free below the deepest point the engine's checked
// recursion may reach: between two of its checks it runs our objects'
// methods and the engine code that does not check (its compiler, about
// 200 KB at its recursion limit in an optimized build, among them).
constexpr size_t kMinStackReserve = size_t{384} << 10;

// The lowest address the engine's recursion may reach on this thread (the
// stack grows down), or 0 when the stack's extent is unknown.
uintptr_t stackFloor() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* low = nullptr;
  size_t size = 0;
  const int rc = pthread_attr_getstack(&attr, &low, &size);
  pthread_attr_destroy(&attr);
  if (rc != 0 || low == nullptr || size == 0) return 0;
  size_t reserve = size / 4;
  if (reserve < kMinStackReserve) reserve = kMinStackReserve;
  if (reserve > size / 2) reserve = size / 2;
  return reinterpret_cast<uintptr_t>(low) + reserve;
}

}  // namespace

CurrentScriptRun::CurrentScriptRun(ScriptRunState* run) : previous_(tCurrentRun) {
  run->stackFloor = stackFloor();
  tCurrentRun = run;
}

CurrentScriptRun::~CurrentScriptRun() { tCurrentRun = previous_; }

void leaveRunFatally(void* udata, const char* message) {
  auto* run = static_cast<ScriptRunState*>(udata);
  const char* text = message != nullptr ? message : "fatal engine error";
  size_t n = std::strlen(text);
  if (n >= sizeof(run->fatalMessage)) n = sizeof(run->fatalMessage) - 1;
  std::memcpy(run->fatalMessage, text, n);
  run->fatalMessage[n] = 0;
  std::longjmp(run->fatalExit, 1);
}

void chargeAllocation(ScriptRunState* run, uint64_t size) {
  // A large block costs its copying and clearing: it counts by its size.
  run->budget.count(1 + static_cast<int64_t>(size >> 8));
  if (run->budget.pastHardStop()) leaveRunFatally(run, kScriptOutOfTimeText);
}

}  // namespace vex

using vex::tCurrentRun;

extern "C" {

// Heaps of other users of the engine's API have other user data: only the
// current run's heap is checked.
duk_bool_t vexScriptOutOfTime(void* heap_udata) {
  vex::ScriptRunState* run = tCurrentRun;
  if (run == nullptr || run != heap_udata) return 0;
  return run->budget.atInterrupt() ? 1 : 0;
}

duk_bool_t vexScriptNativeCheck(void) {
  vex::ScriptRunState* run = tCurrentRun;
  if (run == nullptr) return 0;
  if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < run->stackFloor) return 1;
  if (!run->budget.count(1)) return 0;
  if (run->budget.pastHardStop()) vex::leaveRunFatally(run, vex::kScriptOutOfTimeText);
  return 1;
}

// A heap made without a fatal function (another user of the engine's API)
// ends the process, but says why first.
void vexScriptDefaultFatal(void* udata, const char* msg) {
  vex::ScriptRunState* run = tCurrentRun;
  if (run != nullptr && run == udata) vex::leaveRunFatally(run, msg);
  std::fprintf(stderr, "script engine: fatal error: %s\n", msg != nullptr ? msg : "");
  std::fflush(stderr);
  std::abort();
}

}  // extern "C"
