// vexdoc files FILE [--extract I PATH]: the document's embedded files (index,
// name and description) and document-level scripts (name and text); with
// --extract, writes the data of embedded file I (from 0) to PATH.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/api_text.h"
#include "api/doc_embedded.h"
#include "command.h"
#include "doc_args.h"

namespace vex {

namespace {

// Accepts a decimal number from 0 to INT32_MAX that fills the whole string, and leaves *out
// untouched on failure. "3x" fails because parsing stops at the x.
bool parseIndex(const std::string& s, int32_t* out) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  // The empty string needs its own test: strtol would return 0 with end at the terminator, which
  // looks like a valid 0.
  if (s.empty() || *end != 0 || v < 0 || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

void listFiles(DocHandle* h) {
  const int32_t files = apiGetEFCount(h);
  std::printf("embedded files: %d\n", files);
  for (int32_t i = 0; i < files; i++) {
    // Fresh holders for each entry keep a name or description from carrying over to the next one.
    Utf8Text name, desc;
    apiGetEFName(h, i, &name);
    apiGetEFDesc(h, i, &desc);
    std::printf("  [%d] %s", i, name.empty() ? "(no name)" : name.get());
    if (!desc.empty()) std::printf("  -- %s", desc.get());
    std::printf("\n");
  }
  const int32_t scripts = apiGetJSCount(h);
  std::printf("scripts: %d\n", scripts);
  for (int32_t i = 0; i < scripts; i++) {
    Utf8Text name, text;
    apiGetJSName(h, i, &name);
    apiGetJS(h, i, &text);
    std::printf("  [%d] %s\n", i, name.empty() ? "(no name)" : name.get());
    if (!text.empty()) {
      // The script, each line indented under its name.
      std::string body = text.get();
      size_t start = 0;
      // The test includes the end of the text, so a script ending in a line break prints one last
      // blank line: for "a\n" start becomes 2, equal to the size, and the loop runs once more.
      while (start <= body.size()) {
        size_t end = body.find_first_of("\r\n", start);
        if (end == std::string::npos) end = body.size();
        std::printf("      %s\n", body.substr(start, end - start).c_str());
        // CR LF counts as one line break. In "a\r\nb" end moves from 1 to 2, so the next line
        // starts at 3 instead of giving a blank line between.
        if (end < body.size() && body[end] == '\r' && end + 1 < body.size() && body[end + 1] == '\n') end++;
        start = end + 1;
      }
    }
  }
}

int runFiles(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  std::vector<std::string> rest;
  // Stays -1 when nothing is to be extracted; parseIndex never yields a negative number, so the
  // two cannot be confused.
  int32_t extract = -1;
  std::string target;
  for (size_t i = 0; i < args.size(); i++) {
    if (args[i] == "--extract") {
      // Both values must follow the switch. If it is given more than once, the last index and path
      // win.
      if (i + 2 >= args.size() || !parseIndex(args[i + 1], &extract)) return commandError("--extract needs I and PATH");
      target = args[i + 2];
      i += 2;
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() != 1) return commandError("usage: files FILE [--extract I PATH] [--password P]");
  if (d.open(rest[0], true) != OPEN_CODE_OK) return 1;
  DocHandle* h = d.file.handle;
  if (extract < 0) {
    listFiles(h);
    return 0;
  }
  // Valid indices run from 0 to the count less one, which is only known once the document is open.
  if (extract >= apiGetEFCount(h)) return commandError("no embedded file " + std::to_string(extract));
  if (!apiGetEFData(h, extract, target.c_str())) return commandError("cannot write embedded file to " + target);
  std::printf("extracted: %s\n", target.c_str());
  return 0;
}

CommandRegistration reg({"files", "FILE [--extract I PATH] [--password P]",
                         "list embedded files and document scripts, or write embedded file I to PATH", runFiles});

}  // namespace

}  // namespace vex
