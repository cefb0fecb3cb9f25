/*
 * Opens fixtures from memory, runs scripts on them and measures what the runs leave on the pages
 * or in saved files. A test builds a FixtureDoc, passes its handle to runOn with a recording host,
 * then checks the page totals or the markers of a file saved under a scratchFile path. The page
 * totals take a reference to each page and give it back, so measuring changes nothing.
 */
#include "script_doc_test_support.h"

#include <cstring>

#include "base/mem.h"
#include "document/pages/pdf_page.h"
#include "test_support.h"

namespace vex {

FixtureDoc::FixtureDoc(const std::string& name) {
  std::vector<uint8_t> bytes;
  testsupport::readFile(testsupport::fixturePath("script/" + name), bytes);
  opened = std::make_unique<OpenedHandle>(std::string(bytes.begin(), bytes.end()));
  // Without this a run is refused with notRun.
  opened->handle->writable = 1;
}

ScriptRunResult runOn(DocHandle* doc, const std::string& script, AnsweringHost& host,
                      const ScriptRunOptions& options) {
  return runDocumentScript(doc, script.data(), script.size(), &host, nullptr, options);
}

int64_t extraPageReferences(DocHandle* doc) {
  int64_t total = 0;
  const int32_t n = doc->getPageCount();
  for (int32_t i = 0; i < n; i++) {
    PdfPage* page = doc->getPage(i);
    if (page == nullptr) continue;
    // A page nobody else holds counts 2 here and adds 0; one released too often makes the total
    // negative.
    total += page->refCount - 2;  // the tree's and ours
    doc->releasePage(page);
  }
  return total;
}

int64_t pageContentLoads(DocHandle* doc) {
  int64_t total = 0;
  const int32_t n = doc->getPageCount();
  for (int32_t i = 0; i < n; i++) {
    PdfPage* page = doc->getPage(i);
    if (page == nullptr) continue;
    total += page->useCount;
    doc->releasePage(page);
  }
  return total;
}

std::string pageMarkers(const std::string& path) {
  std::string text;
  if (testsupport::runCommand("pdftotext -q " + testsupport::shellQuote(path) + " -", &text) != 0) return "?";
  std::string out;
  for (size_t at = text.find("PAGE-"); at != std::string::npos; at = text.find("PAGE-", at + 1)) {
    size_t end = at + 5;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') end++;
    // "PAGE-12" adds 12, while "PAGE-" without a digit adds nothing.
    if (end > at + 5) out += (out.empty() ? "" : ",") + text.substr(at + 5, end - at - 5);
  }
  return out;
}

std::string scratchFile(const std::string& name) {
  // The number keeps paths apart within one process, even for the same name; it has no lock, so
  // call this from one thread.
  static int serial = 0;
  return testsupport::scratchDir() + "/" + std::to_string(++serial) + "-" + name;
}

std::string jsString(const std::string& text) {
  std::string s = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') s += '\\';
    s += c;
  }
  return s + "\"";
}

}  // namespace vex
