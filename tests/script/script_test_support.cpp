/*
 * Each host callback adds one entry to calls before it answers, so a test can check the order and
 * arguments afterwards through log and count. The allocation observer counts requests and refuses
 * a window of them. runScript ties the pieces together by handing the document, the text and the
 * host to the script runner.
 */
#include "script_test_support.h"

#include <atomic>
#include <cstring>

#include "base/mem.h"
#include "test_support.h"

namespace vex {

int32_t RecordingHost::OnAlert(int32_t kind, const char* message, const char* title) {
  calls.push_back({"OnAlert", kind, std::string(message ? message : "<null>") + "|" + (title ? title : "<null>")});
  return alertAnswer;
}

void RecordingHost::OnConsole(int32_t command, const char* text) {
  calls.push_back({"OnConsole", command, text ? text : "<null>"});
}

bool RecordingHost::OnDocClose() {
  calls.push_back({"OnDocClose", 0, ""});
  return saveOnClose;
}

char* RecordingHost::OnTmpFile() {
  calls.push_back({"OnTmpFile", 0, ""});
  // The request stays recorded even when no path is given.
  if (!giveTmpPaths) return nullptr;
  // One counter serves all hosts of the process, so two hosts never get the same path.
  static std::atomic<int64_t> serial{0};
  const std::string path = testsupport::scratchDir() + "/host-tmp-" + std::to_string(++serial) + ".bin";
  tmpPaths.push_back(path);
  char* copy = static_cast<char*>(memAlloc(path.size() + 1));
  std::memcpy(copy, path.c_str(), path.size() + 1);
  return copy;
}

void RecordingHost::OnUncaughtException(int32_t code, const char* text) {
  calls.push_back({"OnUncaughtException", code, text ? text : "<null>"});
}

std::string RecordingHost::log() const {
  std::string s;
  for (const Call& c : calls) s += (s.empty() ? "" : "; ") + c.name + "(" + std::to_string(c.code) + ", " + c.text + ")";
  return s;
}

int RecordingHost::count(const std::string& name) const {
  int n = 0;
  for (const Call& c : calls) n += c.name == name;
  return n;
}

bool FailingAllocations::allowAllocation(size_t) {
  ++count_;
  // With failAt_ 3 and refuseCount_ 2, requests 3 and 4 are refused and 5 passes. Subtracting
  // avoids a sum that could overflow.
  const bool refuse = failAt_ > 0 && count_ >= failAt_ && count_ - failAt_ < refuseCount_;
  refused_ |= refuse;
  return !refuse;
}

ScriptDoc::ScriptDoc() {
  std::vector<uint8_t> bytes;
  testsupport::readFile(testsupport::fixturePath("sample.pdf"), bytes);
  opened = std::make_unique<OpenedHandle>(std::string(bytes.begin(), bytes.end()));
  opened->handle->writable = 1;
}

ScriptRunResult runScript(DocHandle* doc, const std::string& text, RecordingHost& host,
                          const ScriptRunOptions& options) {
  return runDocumentScript(doc, text.data(), text.size(), &host, nullptr, options);
}

}  // namespace vex
