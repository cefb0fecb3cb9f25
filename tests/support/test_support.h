// Shared helpers for the unit tests: fixture and corpus locations, scratch
// files and running the independent command-line tools used as oracles.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vex {

namespace testsupport {

// Absolute path of a committed fixture under tests/fixtures/.
std::string fixturePath(const std::string& name);

// Root of the shared corpus, or "" when it is not present on this machine.
std::string corpusDir();

// Every file below the corpus subfolder (sorted), or empty without a corpus.
std::vector<std::string> corpusFiles(const std::string& subdir, const std::string& suffix = "");

// The corpus's passwords.tsv: file path relative to the corpus root ->
// a password that opens it; empty without a corpus.
std::map<std::string, std::string> corpusPasswords();

// A fresh scratch directory for this test process (removed at exit).
std::string scratchDir();

bool readFile(const std::string& path, std::vector<uint8_t>& out);
bool writeFile(const std::string& path, const void* data, size_t size);
inline bool writeFile(const std::string& path, const std::string& s) {
  return writeFile(path, s.data(), s.size());
}

// Runs a shell command; captures stdout into *out (if given); returns the exit status
// (or -1 when it could not run). stderr is passed through.
int runCommand(const std::string& cmd, std::string* out = nullptr);

// True when the named program is on PATH.
bool haveTool(const std::string& name);

// Quotes a string for a POSIX shell.
std::string shellQuote(const std::string& s);

// The vexdoc tool of the build tree the tests run from, or "" when it is not
// built.
std::string vexdocTool();

}  // namespace testsupport

}  // namespace vex
