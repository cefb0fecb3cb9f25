// pikepdf's reading of a page's annotations (annot_media_oracle.py
// annots), for the import tests: "key=value" lines of every annotation, by
// its index in Annots.
#pragma once

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "annot_edit_doc.h"

namespace vex {
namespace annotedit {

inline std::map<int, std::vector<std::string>> pageAnnotEntries(const std::string& path, int page) {
  std::string out;
  std::map<int, std::vector<std::string>> byIndex;
  if (testsupport::runCommand(std::string(kDebianPython) + " " +
                                  testsupport::shellQuote(editingTestFile("annot_media_oracle.py")) + " annots " +
                                  testsupport::shellQuote(path) + " " + std::to_string(page),
                              &out) != 0)
    return byIndex;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t space = line.find(' ');
    byIndex[std::atoi(line.substr(0, space).c_str())].push_back(line.substr(space + 1));
  }
  return byIndex;
}

// The value of key among the lines, "(none)" when absent.
inline std::string entryValue(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& l : lines)
    if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
  return "(none)";
}

}  // namespace annotedit
}  // namespace vex
