// FileStream: positions go through fseeko/ftello so files past 2 GiB work;
// every target is computed in 64 bits and checked before the C library sees it.
#define _FILE_OFFSET_BITS 64

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstring>

#include "base/io_stream.h"
#include "base/mem.h"

namespace vex {

static_assert(sizeof(off_t) == 8, "64-bit file offsets required");

namespace {

constexpr int64_t kFirstFillBytes = 8192;

}  // namespace

FileStream::FileStream(const char* name, int mode) { open(name, mode); }

FileStream::~FileStream() { close(); }

int FileStream::open(const char* name, int mode) {
  if (file) return 1;
  memFree(path);
  path = nullptr;
  if (name) {
    const size_t n = strlen(name) + 1;
    path = static_cast<char*>(memAlloc(n));
    if (path) memcpy(path, name, n);
  }
  if (!name) return 2;
  if (mode == 1) {
    file = fopen(name, "rb");
    window = file ? static_cast<uint8_t*>(memAlloc(kWindowBytes)) : nullptr;
    windowed = window != nullptr;
    windowStart = 0;
    windowLength = 0;
    position = 0;
  } else if (mode == 2 || mode == 3) {
    file = fopen(name, "rb+");
    if (file) fseeko(file, 0, SEEK_SET);
  } else if (mode & 0x4) {
    file = fopen(name, "wb+");
    if (file) fseeko(file, 0, SEEK_SET);
  }
  return file ? 0 : 2;
}

int64_t FileStream::getSize() {
  if (!file) return 0 - baseOffset;
  if (windowed) {
    struct stat st;
    return fstat(fileno(file), &st) == 0 ? static_cast<int64_t>(st.st_size) - baseOffset : 0 - baseOffset;
  }
  const off_t here = ftello(file);
  fseeko(file, 0, SEEK_END);
  const off_t length = ftello(file);
  if (here >= 0) fseeko(file, here, SEEK_SET);
  return static_cast<int64_t>(length) - baseOffset;
}

int64_t FileStream::tell() {
  if (!file) return 0 - baseOffset;
  if (windowed) return position - baseOffset;
  return static_cast<int64_t>(ftello(file)) - baseOffset;
}

int FileStream::seek(int origin, int64_t offset) {
  if (!file) return 0;
  int64_t from;
  if (origin == SEEK_FROM_START) {
    from = baseOffset;
  } else if (origin == SEEK_FROM_CURRENT) {
    from = windowed ? position : ftello(file);
    if (from < 0) return 0;
  } else if (origin == SEEK_FROM_END && windowed) {
    from = getSize() + baseOffset;
  } else if (origin == SEEK_FROM_END) {
    const off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return 0;
    from = ftello(file);
    fseeko(file, here, SEEK_SET);
    if (from < 0) return 0;
  } else {
    return 0;
  }
  int64_t target;
  // Nothing before the base offset belongs to the stream: a target there fails
  // just as a negative position does on a file without leading bytes.
  if (__builtin_add_overflow(from, offset, &target) || target < baseOffset || target < 0) return 0;
  if (windowed) {
    // As the C library allows, a position past the end is kept; reads there
    // give nothing.
    position = target;
    return 1;
  }
  if (fseeko(file, static_cast<off_t>(target), SEEK_SET) != 0) return 0;
  lastDirection = NONE;
  return 1;
}

bool FileStream::turnTo(Direction d) {
  if (lastDirection != d && lastDirection != NONE && fseeko(file, 0, SEEK_CUR) != 0) return false;
  lastDirection = d;
  return true;
}

int64_t FileStream::readWindowed(uint8_t* dest, int64_t count) {
  const int fd = fileno(file);
  int64_t done = 0;
  while (done < count) {
    const int64_t at = position;
    if (at >= windowStart && at < windowStart + windowLength) {
      const int64_t held = windowStart + windowLength - at;
      const int64_t n = held < count - done ? held : count - done;
      std::memcpy(dest + done, window + (at - windowStart), static_cast<size_t>(n));
      done += n;
      position += n;
      continue;
    }
    // A large read goes straight to the caller; a small one refills the window.
    const int64_t want = count - done;
    const bool direct = want >= kWindowBytes;
    // A read away from the window fills only its first 8 KB: most objects
    // are far smaller, and each byte asked for is copied by the system.
    // Reading on past the window's end doubles the fill, up to the whole
    // window.
    const bool onward = windowLength > 0 && at == windowStart + windowLength;
    int64_t fill = onward ? 2 * int64_t{windowLength} : kFirstFillBytes;
    if (fill > kWindowBytes || fill < want) fill = kWindowBytes;
    const size_t ask = direct ? static_cast<size_t>(want > (int64_t(1) << 30) ? int64_t(1) << 30 : want)
                              : static_cast<size_t>(fill);
    ssize_t got;
    do {
      got = pread(fd, direct ? dest + done : window, ask, static_cast<off_t>(at));
    } while (got < 0 && errno == EINTR);
    if (got <= 0) break;
    if (direct) {
      done += got;
      position += got;
    } else {
      windowStart = at;
      windowLength = static_cast<int32_t>(got);
    }
  }
  return done;
}

int64_t FileStream::read(void* dest, int64_t count) {
  if (!file || count <= 0) return 0;
  if (windowed) return readWindowed(static_cast<uint8_t*>(dest), count);
  if (!turnTo(READING)) return 0;
  return static_cast<int64_t>(fread(dest, 1, static_cast<size_t>(count), file));
}

int64_t FileStream::write(const void* src, int64_t count) {
  // A file opened for reading takes no bytes.
  if (!file || count <= 0 || windowed || !turnTo(WRITING)) return 0;
  return static_cast<int64_t>(fwrite(src, 1, static_cast<size_t>(count), file));
}

void FileStream::close() {
  if (file) fclose(file);
  file = nullptr;
  lastDirection = NONE;
  memFree(window);
  window = nullptr;
  windowed = false;
  windowStart = 0;
  windowLength = 0;
  position = 0;
  memFree(path);
  path = nullptr;
  baseOffset = 0;
}

int FileStream::flush() { return file ? fflush(file) : 0; }

}  // namespace vex
