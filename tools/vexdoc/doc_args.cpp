#include "doc_args.h"

#include <cstdio>
#include <cstdlib>

#include "command.h"

namespace vex {

static bool toInt(const std::string& s, int* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end != 0 || v < 0 || v > 0x7FFFFFFF) return false;
  *out = static_cast<int>(v);
  return true;
}

bool parseObjectArgs(const std::vector<std::string>& args, std::string* path, int* num, int* gen) {
  std::vector<std::string> plain;
  for (const std::string& a : args) {
    if (a.rfind("--", 0) != 0) plain.push_back(a);
  }
  *gen = 0;
  if (plain.size() < 2 || plain.size() > 3 || !toInt(plain[1], num) || (plain.size() == 3 && !toInt(plain[2], gen))) {
    commandError("expected FILE N [GEN]");
    return false;
  }
  *path = plain[0];
  return true;
}

bool copyFile(const std::string& from, const std::string& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  FILE* out = std::fopen(to.c_str(), "wb");
  bool ok = out != nullptr;
  char buf[65536];
  size_t n;
  while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = std::fwrite(buf, 1, n, out) == n;
  ok = ok && !std::ferror(in);
  std::fclose(in);
  if (out && std::fclose(out) != 0) ok = false;
  return ok;
}

bool CommandDocument::takeOptions(std::vector<std::string>* args) {
  OpenOptions options;
  if (!takeOpenOptions(args, &options)) return false;
  handler = makeSecurityHandler(options);
  return handler != nullptr;
}

int CommandDocument::open(const std::string& path, bool report, const EngineContext* engine) {
  code = file.open(path.c_str(), handler.get(), engine);
  code = mapRefusedOpen(code, handler.get(), file.securityFilter);
  if (code != OPEN_CODE_OK && report) {
    commandError("cannot open " + path + " (open code " + std::to_string(code) + ")");
  }
  return code;
}

}  // namespace vex
