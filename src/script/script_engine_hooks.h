// Where the script engine calls back into the run on its thread: the fatal
// exit, and the checks of time and native stack its configuration makes
// (engine/duk_config.h). A run is made current on its thread for its span.
#pragma once

#include <cstdint>

namespace vex {

struct ScriptRunState;

// What the host is told when a run is stopped for its time.
inline constexpr const char* kScriptOutOfTimeText = "RangeError: execution timeout";

// The run the engine's checks on this thread answer for, from construction
// to destruction (the previous one, if any, again after).
class CurrentScriptRun {
 public:
  explicit CurrentScriptRun(ScriptRunState* run);
  ~CurrentScriptRun();
  CurrentScriptRun(const CurrentScriptRun&) = delete;
  CurrentScriptRun& operator=(const CurrentScriptRun&) = delete;

 private:
  ScriptRunState* previous_;
};

// The heap's fatal function: back into the run by its fatal exit, never
// into the engine again (udata is the run).
[[noreturn]] void leaveRunFatally(void* udata, const char* message);

// Counts an allocation of size bytes against the run's time; past the hard
// stop the run leaves by its fatal exit.
void chargeAllocation(ScriptRunState* run, uint64_t size);

}  // namespace vex
