// Helpers of the script tests: a host that records every callback, an
// allocation observer that refuses chosen allocations, and a writable
// document to run scripts on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "handle_test_support.h"
#include "script/script_heap.h"
#include "script/script_host.h"
#include "script/script_run.h"

namespace vex {

// Records every call. Answers: alerts alertAnswer (4, yes), closes
// saveOnClose, temporary paths fresh files of the scratch folder (none when
// giveTmpPaths is clear).
class RecordingHost final : public ScriptHost {
 public:
  struct Call {
    std::string name;
    int32_t code;
    std::string text;
  };
  int32_t OnAlert(int32_t kind, const char* message, const char* title) override;
  void OnConsole(int32_t command, const char* text) override;
  bool OnDocClose() override;
  char* OnTmpFile() override;
  void OnUncaughtException(int32_t code, const char* text) override;

  // "name(code, text)" of every call, joined by "; ".
  std::string log() const;
  int count(const std::string& name) const;

  int32_t alertAnswer = 4;
  bool saveOnClose = false;
  bool giveTmpPaths = true;
  std::vector<Call> calls;
  std::vector<std::string> tmpPaths;
};

// Refuses refuseCount allocations from the failAt-th on (counted from 1);
// failAt 0 refuses none.
class FailingAllocations final : public ScriptAllocObserver {
 public:
  static constexpr int64_t kEveryLater = INT64_MAX / 2;
  FailingAllocations(int64_t failAt, int64_t refuseCount) : failAt_(failAt), refuseCount_(refuseCount) {}
  bool allowAllocation(size_t) override;
  int64_t count() const { return count_; }
  bool refused() const { return refused_; }

 private:
  int64_t failAt_;
  int64_t refuseCount_;
  int64_t count_ = 0;
  bool refused_ = false;
};

// The sample fixture opened from memory and marked writable.
struct ScriptDoc {
  ScriptDoc();
  DocHandle* get() { return opened->handle.get(); }
  std::unique_ptr<OpenedHandle> opened;
};

// Runs text on the document with a fresh recording host.
ScriptRunResult runScript(DocHandle* doc, const std::string& text, RecordingHost& host,
                          const ScriptRunOptions& options = {});

}  // namespace vex
