/*
 * Gives random access to a regular file without buffering, using pread at an offset held in the
 * object. Seeking only moves that offset, and the size is fetched once, when first needed.
 * Positions seen by callers are relative to baseOffset. A file that could not be opened acts as an
 * empty stream.
 */
#include "fonts/registry/font_probe_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/regular_file.h"

namespace vex {

FontProbeStream::FontProbeStream(const char* path) {
  // A pipe's open would wait for a writer: only regular files are read.
  if (!isRegularFile(path)) return;
  do {
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
}

FontProbeStream::~FontProbeStream() { close(); }

void FontProbeStream::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int64_t FontProbeStream::getSize() {
  if (fd_ < 0) return 0;
  if (size_ < 0) {
    struct stat st;
    size_ = fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  }
  // With a file of 1000 bytes and a baseOffset of 100, the size is 900; a base at or past the end
  // gives 0.
  return size_ > baseOffset ? size_ - baseOffset : 0;
}

int FontProbeStream::seek(int origin, int64_t offset) {
  if (fd_ < 0) return 0;
  int64_t from;
  switch (origin) {
    case SEEK_FROM_START: from = baseOffset; break;
    case SEEK_FROM_CURRENT: from = position_; break;
    case SEEK_FROM_END: from = baseOffset + getSize(); break;
    default: return 0;
  }
  int64_t target;
  // A target past the end is accepted, and the next read then returns 0.
  if (__builtin_add_overflow(from, offset, &target) || target < baseOffset) return 0;
  position_ = target;
  return 1;
}

int64_t FontProbeStream::read(void* dest, int64_t count) {
  if (fd_ < 0 || count <= 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(dest);
  int64_t done = 0;
  while (done < count) {
    const int64_t want = count - done;
    ssize_t got;
    do {
      // Each request is capped at 1 GiB, and the loop gathers the rest.
      got = pread(fd_, out + done, static_cast<size_t>(want > (int64_t(1) << 30) ? int64_t(1) << 30 : want),
                  static_cast<off_t>(position_));
    } while (got < 0 && errno == EINTR);
    // End of file or an error ends the loop, and the bytes already read are still reported.
    if (got <= 0) break;
    done += got;
    position_ += got;
  }
  return done;
}

}  // namespace vex
