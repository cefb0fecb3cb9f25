#define _FILE_OFFSET_BITS 64
#include "api/safe_file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/mem.h"
#include "base/mem_block.h"
#include "document/file/pdf_document.h"
#include "filters/decode_limits.h"
#include "filters/stream_filter.h"

namespace vex {

namespace {

char* copyText(const char* s) {
  const size_t n = std::strlen(s) + 1;
  char* c = static_cast<char*>(memAlloc(n));
  if (c != nullptr) std::memcpy(c, s, n);
  return c;
}

// The permission bits a new file gets: 0666 less the process's umask, read
// from /proc (setting the umask to learn it would change it for every
// thread of the process meanwhile); 0644 when it cannot be read.
int newFileMode() {
  int mode = 0644;
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return mode;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    unsigned mask = 0;
    if (std::sscanf(line, "Umask: %o", &mask) == 1) {
      mode = 0666 & ~static_cast<int>(mask & 0777);
      break;
    }
  }
  std::fclose(f);
  return mode;
}

// Whether this process holds the file open (through any descriptor). A
// document reads the file it was opened from for as long as it lives, and
// an incremental save appends to it: replacing the file under it would
// leave it reading, and saving into, a file no longer at its path.
bool openInProcess(const struct stat& target) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return false;
  const int own = dirfd(dir);
  bool found = false;
  while (const struct dirent* e = readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != 0 || fd == own) continue;
    struct stat st;
    if (fstat(static_cast<int>(fd), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

SafeFileWriter::~SafeFileWriter() { abandon(); }

void SafeFileWriter::release() {
  memFree(target_);
  memFree(temp_);
  target_ = nullptr;
  temp_ = nullptr;
}

bool SafeFileWriter::begin(const char* target) {
  abandon();
  failed_ = false;
  if (target == nullptr || target[0] == 0) return false;
  // An existing target is replaced in place of its link, keeps its
  // permission bits, and must be writable for us: a file the user made
  // read-only is not replaced behind their back.
  char resolved[PATH_MAX];
  struct stat st;
  const char* real = target;
  if (lstat(target, &st) == 0) {
    if (realpath(target, resolved) == nullptr) return false;
    real = resolved;
    if (stat(real, &st) != 0 || !S_ISREG(st.st_mode) || access(real, W_OK) != 0 || openInProcess(st)) return false;
    mode_ = static_cast<int>(st.st_mode & 07777);
  } else {
    mode_ = newFileMode();
  }
  target_ = copyText(real);
  const size_t n = std::strlen(real);
  temp_ = static_cast<char*>(memAlloc(n + 16));
  if (target_ == nullptr || temp_ == nullptr) {
    release();
    return false;
  }
  std::snprintf(temp_, n + 16, "%s.vxtmp-XXXXXX", real);
  const int fd = mkstemp(temp_);
  if (fd < 0) {
    release();
    return false;
  }
  file_.file = fdopen(fd, "w+b");
  if (file_.file == nullptr) {
    ::close(fd);
    unlink(temp_);
    release();
    return false;
  }
  return true;
}

int64_t SafeFileWriter::getSize() { return file_.getSize(); }
int64_t SafeFileWriter::tell() { return file_.tell(); }

int SafeFileWriter::seek(int origin, int64_t offset) {
  if (file_.file == nullptr) return 0;
  const int ok = file_.seek(origin, offset);
  if (ok == 0) failed_ = true;
  return ok;
}

int64_t SafeFileWriter::read(void* dest, int64_t count) { return file_.read(dest, count); }

int64_t SafeFileWriter::write(const void* src, int64_t count) {
  if (file_.file == nullptr || failed_) {
    failed_ = true;
    return 0;
  }
  if (count <= 0) return 0;
  const int64_t n = file_.write(src, count);
  if (n != count) failed_ = true;
  return n;
}

int SafeFileWriter::flush() {
  if (file_.file == nullptr) return EOF;
  const int r = file_.flush();
  if (r != 0) failed_ = true;
  return r;
}

bool SafeFileWriter::writeAll(const void* bytes, int64_t n) {
  if (n < 0 || (n > 0 && bytes == nullptr)) {
    failed_ = true;
    return false;
  }
  return n == 0 ? !failed_ : write(bytes, n) == n;
}

bool SafeFileWriter::writeFilter(StreamFilter* filter, int64_t maxBytes) {
  if (filter == nullptr) {
    failed_ = true;
    return false;
  }
  constexpr int32_t kPiece = 65536;
  MemBlock<uint8_t> piece;
  if (!piece.allocate(kPiece)) {
    failed_ = true;
    return false;
  }
  int64_t total = 0;
  for (;;) {
    const int32_t got = filter->read(piece.get(), kPiece);
    if (got <= 0) break;
    total += got;
    if (total > maxBytes || !writeAll(piece.get(), got)) {
      failed_ = true;
      return false;
    }
  }
  return !failed_;
}

bool SafeFileWriter::commit() {
  if (file_.file == nullptr || temp_ == nullptr) {
    abandon();
    return false;
  }
  FILE* f = file_.file;
  bool ok = !failed_ && fflush(f) == 0 && fchmod(fileno(f), static_cast<mode_t>(mode_)) == 0 && fsync(fileno(f)) == 0;
  // The stream closes the file (and frees its own state) whatever happened.
  file_.file = nullptr;
  file_.close();
  ok = fclose(f) == 0 && ok;
  if (ok) ok = rename(temp_, target_) == 0;
  if (!ok) unlink(temp_);
  release();
  failed_ = !ok;
  return ok;
}

void SafeFileWriter::abandon() {
  if (file_.file != nullptr) {
    FILE* f = file_.file;
    file_.file = nullptr;
    file_.close();
    fclose(f);
  }
  if (temp_ != nullptr) unlink(temp_);
  release();
}

bool saveDecodedStream(PdfDocument* doc, const PdfStream* stream, const char* path) {
  if (doc == nullptr || stream == nullptr || path == nullptr || path[0] == 0) return false;
  int64_t encoded = 0;
  Status chain = Status::ok;
  std::unique_ptr<StreamFilter> reader(doc->openStreamReader(stream, &encoded, &chain));
  if (!reader) return false;
  SafeFileWriter out;
  if (!out.begin(path)) return false;
  if (!out.writeFilter(reader.get(), decodeBudget(doc->decodeLimits, encoded))) return false;
  return out.commit();
}

}  // namespace vex
