/*
 * Finds test data, handles whole files and runs shell commands for the tests. The corpus lookups
 * start from one directory check and come back empty when it fails, so callers can skip. Tool
 * checks and scratch cleanup go through the same command runner, with names quoted for the shell.
 * The scratch directory is the only state kept between calls: it is made on first use and removed
 * when static objects are destroyed.
 */
#include "test_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace vex {

namespace testsupport {

std::string fixturePath(const std::string& name) { return std::string(VEX_FIXTURE_DIR) + "/" + name; }

// A non-empty environment variable overrides the built-in path. If it names no directory the
// result is "", without falling back to the built-in one.
std::string corpusDir() {
  const char* env = std::getenv("VEX_CORPUS_DIR");
  std::string dir = env && *env ? env : VEX_CORPUS_DIR;
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  return dir;
}

std::map<std::string, std::string> corpusPasswords() {
  std::map<std::string, std::string> out;
  const std::string dir = corpusDir();
  if (dir.empty()) return out;
  std::ifstream in(dir + "/passwords.tsv");
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    // Splits at the first tab, so a password may itself contain tabs. The row whose first column
    // is exactly "file" is the heading, and lines without a tab are skipped.
    if (tab != std::string::npos && line.compare(0, tab, "file") != 0) out[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return out;
}

// Appends matches in readdir order, which is unspecified, so corpusFiles sorts afterwards.
// Directories are descended whatever their name; the suffix applies to other entries, and an empty
// one accepts them all.
static void walk(const std::string& dir, const std::string& suffix, std::vector<std::string>& out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string p = dir + "/" + n;
    struct stat st;
    if (stat(p.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      walk(p, suffix, out);
    } else if (suffix.empty() ||
               (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)) {
      out.push_back(p);
    }
  }
  closedir(d);
}

std::vector<std::string> corpusFiles(const std::string& subdir, const std::string& suffix) {
  std::vector<std::string> out;
  std::string root = corpusDir();
  if (root.empty()) return out;
  walk(root + "/" + subdir, suffix, out);
  std::sort(out.begin(), out.end());
  return out;
}

namespace {
struct Scratch {
  std::string path;
  ~Scratch() {
    // The path stays empty if no test asked for a directory, and then nothing is run.
    if (!path.empty()) runCommand("rm -rf " + shellQuote(path));
  }
};
Scratch g_scratch;
}  // namespace

std::string scratchDir() {
  if (g_scratch.path.empty()) {
    char tmpl[] = "/tmp/vexdoc-test-XXXXXX";
    // On failure the path stays empty, so the caller gets "" and the next call tries again.
    if (mkdtemp(tmpl)) g_scratch.path = tmpl;
  }
  return g_scratch.path;
}

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return true;
}

bool writeFile(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  // fclose flushes buffered data and can fail even after a full fwrite, so its result counts too.
  // It comes first in the expression so that the file is closed in either case.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

int runCommand(const std::string& cmd, std::string* out) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[65536];
  size_t n;
  std::string acc;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) acc.append(buf, n);
  int st = pclose(p);
  if (out) *out = std::move(acc);
  if (st == -1) return -1;
  // A command that exits with 3 gives 3; one ended by a signal has no exit status and gives -1.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool haveTool(const std::string& name) {
  return runCommand("command -v " + shellQuote(name) + " >/dev/null 2>&1") == 0;
}

std::string shellQuote(const std::string& s) {
  std::string r = "'";
  for (char c : s) {
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    if (c == '\'') r += "'\\''";
    else r += c;
  }
  return r + "'";
}

std::string vexdocTool() {
  std::string tool = std::string(VEX_BINARY_DIR) + "/tools/vexdoc";
  return access(tool.c_str(), X_OK) == 0 ? tool : "";
}

}  // namespace testsupport

}  // namespace vex
