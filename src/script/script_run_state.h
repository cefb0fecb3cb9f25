// The state of one script run, reached from the engine through the heap's
// user data: its memory, what its objects hold, the host, the document of
// the call, and the way back into the run after a fatal engine error.
#pragma once

#include <csetjmp>
#include <cstdint>

#include "script/script_heap.h"
#include "script/script_registry.h"

namespace vex {

class DocHandle;
class ScriptHost;
struct EngineContext;

struct ScriptRunState {
  explicit ScriptRunState(ScriptAllocObserver* observer) : memory(observer) {}

  ScriptHeapMemory memory;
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
  std::jmp_buf fatalExit;
  char fatalMessage[256] = {};
};

}  // namespace vex
