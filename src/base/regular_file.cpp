/*
 * Asks stat, which follows links, whether a path is a regular file.
 */
#include "base/regular_file.h"

#include <sys/stat.h>

namespace vex {

bool isRegularFile(const char* path) {
  struct stat st;
  return path != nullptr && path[0] != 0 && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace vex
