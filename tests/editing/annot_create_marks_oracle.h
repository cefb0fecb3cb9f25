// The oracle of the ink, note, popup and markup creation tests
// (annot_marks_oracle.py): pikepdf's reading of every annotation as one
// JSON line, found by object number, and the render agreement of pdftoppm,
// mutool and a pycairo drawing.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "annot_edit_doc.h"

namespace vex {
namespace annotedit {

inline std::string marksOracle() { return editingTestFile("annot_marks_oracle.py"); }

// Whether the tools the oracle needs are here (else the test skips).
inline bool haveMarksOracle() {
  return testsupport::haveTool(kDebianPython) && testsupport::haveTool("pdftoppm") &&
         testsupport::runCommand(std::string(kDebianPython) + " -c 'import pikepdf, numpy, PIL, cairo'") == 0;
}

// The "dump" lines of the file, in page and Annots order.
inline std::vector<std::string> dumpAnnots(const std::string& path) {
  std::string out;
  std::vector<std::string> lines;
  if (testsupport::runCommand(std::string(kDebianPython) + " " + testsupport::shellQuote(marksOracle()) + " dump " +
                                  testsupport::shellQuote(path),
                              &out) != 0)
    return lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line of the annotation with that object number; "" when none.
inline std::string annotLine(const std::vector<std::string>& lines, int32_t objNum) {
  const std::string key = "\"num\": " + std::to_string(objNum) + ",";
  for (const std::string& l : lines)
    if (l.find(key) != std::string::npos) return l;
  return "";
}

// The JSON value text of key in a dump line (up to the next top-level
// ", \"" or the closing brace).
inline std::string jsonField(const std::string& line, const std::string& key) {
  const std::string tag = "\"" + key + "\": ";
  size_t at = line.find(tag);
  if (at == std::string::npos) return "";
  at += tag.size();
  int depth = 0;
  bool quoted = false;
  for (size_t i = at; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    else if (c == '[' || c == '{') ++depth;
    else if (c == ']' || c == '}') {
      if (depth == 0) return line.substr(at, i - at);
      --depth;
    } else if (c == ',' && depth == 0) {
      return line.substr(at, i - at);
    }
  }
  return line.substr(at);
}

// The "agree" result of the oracle for the page of both files.
inline std::string renderAgreement(const std::string& original, const std::string& path, int32_t page,
                                   const std::string& shapes) {
  std::string out;
  if (testsupport::runCommand(std::string(kDebianPython) + " " + testsupport::shellQuote(marksOracle()) +
                                  " agree " + testsupport::shellQuote(original) + " " +
                                  testsupport::shellQuote(path) + " " + std::to_string(page) + " " +
                                  testsupport::shellQuote(shapes),
                              &out) != 0)
    return "";
  return out;
}

// A number of a JSON text at "key": value (nested keys found in order).
inline double jsonNumber(const std::string& text, const std::vector<std::string>& keys) {
  size_t at = 0;
  for (const std::string& k : keys) {
    at = text.find("\"" + k + "\": ", at);
    if (at == std::string::npos) return -1;
    at += k.size() + 4;
  }
  return std::stod(text.substr(at));
}

}  // namespace annotedit
}  // namespace vex
