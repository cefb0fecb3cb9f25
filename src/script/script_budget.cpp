#include "script/script_budget.h"

#include <ctime>

namespace vex {

namespace {

// Work counted between two readings of the clock: a reading is a system
// call, a unit of work as little as one call inside the engine.
constexpr int64_t kWorkBetweenReadings = 4096;

// The calling thread's processor time (the run's own, whatever else the
// process or the machine does meanwhile).
int64_t threadCpuNs() {
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

}  // namespace

ScriptBudget::ScriptBudget(int64_t budgetMs) {
  if (budgetMs < 1) budgetMs = 1;
  if (budgetMs > kScriptCpuBudgetMs * 1000) budgetMs = kScriptCpuBudgetMs * 1000;
  const int64_t start = threadCpuNs();
  limitNs_ = start + budgetMs * 1000000;
  hardStopNs_ = limitNs_ + budgetMs * 500000;
  untilReading_ = kWorkBetweenReadings;
}

bool ScriptBudget::count(int64_t weight) {
  untilReading_ -= weight;
  if (untilReading_ <= 0) {
    untilReading_ = kWorkBetweenReadings;
    read();
  }
  return spent_;
}

bool ScriptBudget::affords(int64_t ns) {
  if (!spent_ && threadCpuNs() + ns >= limitNs_) spent_ = true;
  return !spent_;
}

int64_t ScriptBudget::now() { return threadCpuNs(); }

bool ScriptBudget::atInterrupt() {
  if (!spent_) read();
  return spent_;
}

void ScriptBudget::read() {
  const int64_t now = threadCpuNs();
  spent_ = spent_ || now >= limitNs_;
  pastHardStop_ = pastHardStop_ || now >= hardStopNs_;
}

}  // namespace vex
