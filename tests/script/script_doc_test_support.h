// Helpers of the Doc, app and Bookmark object tests: a host whose answers a
// test sets (alert button, temporary paths, save on close) and that records
// every call, fixture documents opened writable, the page reference total
// of a document, and the page markers pdftotext reads from a saved file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "handle_test_support.h"
#include "script/script_host.h"
#include "script/script_run.h"

namespace vex {

class AnsweringHost final : public ScriptHost {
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

// A fixture of tests/fixtures/script opened from memory and marked writable.
struct FixtureDoc {
  explicit FixtureDoc(const std::string& name);
  DocHandle* get() { return opened->handle.get(); }
  std::unique_ptr<OpenedHandle> opened;
};

ScriptRunResult runOn(DocHandle* doc, const std::string& script, AnsweringHost& host,
                      const ScriptRunOptions& options = {});

// The references held on the document's pages beyond the tree's own.
int64_t extraPageReferences(DocHandle* doc);

// The page markers (PAGE-n) of a PDF file in page order as "1,2,3", or
// "?" when pdftotext fails.
std::string pageMarkers(const std::string& path);

// A fresh path in the test's scratch folder (nothing there yet).
std::string scratchFile(const std::string& name);

// A script text as a JS string literal (quotes and backslashes escaped).
std::string jsString(const std::string& text);

}  // namespace vex
