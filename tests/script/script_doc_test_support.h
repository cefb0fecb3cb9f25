// Helpers of the Doc, app and Bookmark object tests: fixture documents opened writable, the page reference total
// of a document, and the page markers pdftotext reads from a saved file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "handle_test_support.h"
#include "script/script_host.h"
#include "script/script_run.h"
#include "script_test_support.h"

namespace vex {

using AnsweringHost = RecordingHost;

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
// The content loads held on the document's pages (the viewer, exports and
// scripts give theirs back; nothing else holds one in the tests).
int64_t pageContentLoads(DocHandle* doc);

// The page markers (PAGE-n) of a PDF file in page order as "1,2,3", or
// "?" when pdftotext fails.
std::string pageMarkers(const std::string& path);

// A fresh path in the test's scratch folder (nothing there yet).
std::string scratchFile(const std::string& name);

// A script text as a JS string literal (quotes and backslashes escaped).
std::string jsString(const std::string& text);

}  // namespace vex
