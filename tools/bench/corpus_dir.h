// The corpus directory of the benchmark programs that read the shared
// corpus: a first argument not starting with '-' (taken off the arguments),
// else ../shared/corpus beside the source tree.
#pragma once

#include <unistd.h>

#include <string>

namespace vex {

// sourceFile: the caller's __FILE__ (in tools/bench/). Where the compiler
// cache made that path relative, the tree is found from the program's own
// path (build/<tree>/tools/<program>).
inline std::string corpusDir(int* argc, char*** argv, const char* sourceFile) {
  if (*argc > 1 && (*argv)[1][0] != '-') {
    std::string dir = (*argv)[1];
    (*argv)[1] = (*argv)[0];
    ++*argv;
    --*argc;
    return dir;
  }
  std::string here = sourceFile;
  for (int i = 0; i < 3; i++) here = here.substr(0, here.rfind('/'));
  std::string corpus = here + "/../shared/corpus";
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (access(corpus.c_str(), R_OK) != 0 && n > 0) {
    std::string path(exe, static_cast<size_t>(n));
    for (int i = 0; i < 4; i++) path = path.substr(0, path.rfind('/'));
    corpus = path + "/../shared/corpus";
  }
  return corpus;
}

}  // namespace vex
