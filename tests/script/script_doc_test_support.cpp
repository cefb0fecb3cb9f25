#include "script_doc_test_support.h"

#include <cstring>
#include <regex>

#include "base/mem.h"
#include "document/pages/pdf_page.h"
#include "test_support.h"

namespace vex {

int32_t AnsweringHost::OnAlert(int32_t kind, const char* message, const char* title) {
  calls.push_back({"OnAlert", kind, std::string(message ? message : "<null>") + "|" + (title ? title : "<null>")});
  return alertAnswer;
}

void AnsweringHost::OnConsole(int32_t command, const char* text) {
  calls.push_back({"OnConsole", command, text ? text : "<null>"});
}

bool AnsweringHost::OnDocClose() {
  calls.push_back({"OnDocClose", 0, ""});
  return saveOnClose;
}

char* AnsweringHost::OnTmpFile() {
  calls.push_back({"OnTmpFile", 0, ""});
  if (!giveTmpPaths) return nullptr;
  const std::string path = scratchFile("tmp" + std::to_string(tmpPaths.size()) + ".bin");
  tmpPaths.push_back(path);
  char* copy = static_cast<char*>(memAlloc(path.size() + 1));
  std::memcpy(copy, path.c_str(), path.size() + 1);
  return copy;
}

void AnsweringHost::OnUncaughtException(int32_t code, const char* text) {
  calls.push_back({"OnUncaughtException", code, text ? text : "<null>"});
}

std::string AnsweringHost::log() const {
  std::string s;
  for (const Call& c : calls) s += (s.empty() ? "" : "; ") + c.name + "(" + std::to_string(c.code) + ", " + c.text + ")";
  return s;
}

int AnsweringHost::count(const std::string& name) const {
  int n = 0;
  for (const Call& c : calls) n += c.name == name;
  return n;
}

FixtureDoc::FixtureDoc(const std::string& name) {
  std::vector<uint8_t> bytes;
  testsupport::readFile(testsupport::fixturePath("script/" + name), bytes);
  opened = std::make_unique<OpenedHandle>(std::string(bytes.begin(), bytes.end()));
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
    total += page->refCount - 2;  // the tree's and ours
    doc->releasePage(page);
  }
  return total;
}

std::string pageMarkers(const std::string& path) {
  std::string text;
  if (testsupport::runCommand("pdftotext -q " + testsupport::shellQuote(path) + " -", &text) != 0) return "?";
  std::string out;
  const std::regex marker("PAGE-([0-9]+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), marker); it != std::sregex_iterator(); ++it) {
    out += (out.empty() ? "" : ",") + (*it)[1].str();
  }
  return out;
}

std::string scratchFile(const std::string& name) {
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
