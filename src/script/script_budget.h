// The processor time one script run may take. The engine checks it at its
// bytecode interrupts, at every call and every step of its C recursion
// (regular expressions, JSON), at allocations, and in front of the builtins
// that scan in C (script_builtin_guards): past the budget every check
// throws; past the hard stop the run is abandoned.
#pragma once

#include <cstdint>

namespace vex {

// The processor time a document's script may take, in milliseconds.
inline constexpr int64_t kScriptCpuBudgetMs = 3000;

class ScriptBudget {
 public:
  // The clock starts now, on the calling thread (the run's).
  explicit ScriptBudget(int64_t budgetMs);

  // Counts work of the given weight; the clock is read once enough work was
  // counted since the last reading. Answers spent().
  bool count(int64_t weight);
  // At a bytecode interrupt, rare until the budget is spent (the engine
  // then interrupts before every instruction): reads the clock until then.
  bool atInterrupt();
  // From the first reading past the budget on, ever after.
  bool spent() const { return spent_; }
  // Whether work that takes ns more of processor time still ends within
  // the budget; when not, the budget counts as spent from now on.
  bool affords(int64_t ns);
  // The calling thread's processor time (ns), for measuring a piece of work.
  static int64_t now();
  // Half the budget again past it: a run that still allocates by then
  // (while each check throws) is stopped without the engine.
  bool pastHardStop() const { return pastHardStop_; }

 private:
  void read();

  int64_t limitNs_ = 0;
  int64_t hardStopNs_ = 0;
  int64_t untilReading_ = 0;
  bool spent_ = false;
  bool pastHardStop_ = false;
};

}  // namespace vex
