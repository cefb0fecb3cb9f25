/*
 * Opens a path as an empty read-write file, either newly made or reopened and truncated, and can
 * hand it to a FileStream. The type check runs on the open descriptor rather than the path, so the
 * file tested is the file truncated. A failure after the open closes the file again and unlinks it
 * only when this call made it.
 */
#include "base/scratch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/io_stream.h"
#include "base/mem.h"

namespace vex {

FILE* openScratchFile(const char* path, bool* created) {
  *created = false;
  if (path == nullptr || path[0] == 0) return nullptr;
  // O_NOFOLLOW: a link planted at the path is refused, never written
  // through; O_NONBLOCK keeps a pipe from holding the open up (it is refused
  // below all the same).
  int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    *created = true;
  } else if (errno == EEXIST) {
    fd = ::open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) return nullptr;
  struct stat st;
  bool usable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (usable && !*created) usable = ftruncate(fd, 0) == 0;
  if (usable) {
    const int flags = fcntl(fd, F_GETFL);
    usable = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
  }
  // fdopen takes over fd only when it succeeds; otherwise fd must still be closed here.
  FILE* f = usable ? fdopen(fd, "w+b") : nullptr;
  if (f == nullptr) {
    ::close(fd);
    if (*created) ::unlink(path);
    *created = false;
  }
  return f;
}

int openScratchStream(FileStream* stream, const char* path) {
  if (stream == nullptr || stream->file != nullptr || path == nullptr) return 2;
  bool created = false;
  FILE* f = openScratchFile(path, &created);
  if (f == nullptr) return 2;
  const size_t n = strlen(path) + 1;
  char* copy = static_cast<char*>(memAlloc(n));
  if (copy == nullptr) {
    fclose(f);
    if (created) ::unlink(path);
    return 2;
  }
  std::memcpy(copy, path, n);
  // The old path is freed only once nothing more can fail, so a failed call leaves the stream
  // unchanged.
  memFree(stream->path);
  stream->path = copy;
  stream->file = f;
  return 0;
}

}  // namespace vex
