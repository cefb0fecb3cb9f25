// The state of one script run, reached from the engine through the heap's
// user data: its memory, its time, what its objects hold, the host, the
// document of the call, and the way back into the run after a fatal engine
// error.
#pragma once

#include <csetjmp>
#include <cstdint>

#include "script/script_budget.h"
#include "script/script_heap.h"
#include "script/script_registry.h"
#include "script/script_run.h"

namespace vex {

class DocHandle;
class ScriptHost;
struct EngineContext;

struct ScriptRunState {
  ScriptRunState(ScriptAllocObserver* observer, int64_t cpuBudgetMs) : memory(observer), budget(cpuBudgetMs) {}

  ScriptHeapMemory memory;
  ScriptBudget budget;
  // The lowest native stack address the engine may reach (0: unchecked).
  uintptr_t stackFloor = 0;
  ScriptRegistry registry;
  ScriptHost* host = nullptr;
  DocHandle* doc = nullptr;
  // The engine that documents scripts make or open are given.
  const EngineContext* engine = nullptr;
  // The engine cannot survive every refused allocation: while it builds
  // its heap, and whenever refusals follow each other with no allocation
  // granted between them, its error path allocates again without end (the
  // stack overflows). The run leaves by the fatal exit instead.
  bool creatingHeap = false;
  int32_t refusalsInARow = 0;
  // Set once the script has ended and been reported, while its heap goes
  // (a fatal exit then keeps this end and reports nothing more).
  bool ended = false;
  ScriptRunResult endedAs = ScriptRunResult::ok;
  std::jmp_buf fatalExit;
  char fatalMessage[256] = {};
};

}  // namespace vex
