// FileStream: positions go through fseeko/ftello so files past 2 GiB work;
// every target is computed in 64 bits and checked before the C library sees it.
#define _FILE_OFFSET_BITS 64

#include <sys/types.h>

#include <cstdio>
#include <cstring>

#include "base/io_stream.h"
#include "base/mem.h"

namespace vex {

static_assert(sizeof(off_t) == 8, "64-bit file offsets required");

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
  const off_t here = ftello(file);
  fseeko(file, 0, SEEK_END);
  const off_t length = ftello(file);
  if (here >= 0) fseeko(file, here, SEEK_SET);
  return static_cast<int64_t>(length) - baseOffset;
}

int64_t FileStream::tell() {
  if (!file) return 0 - baseOffset;
  return static_cast<int64_t>(ftello(file)) - baseOffset;
}

int FileStream::seek(int origin, int64_t offset) {
  if (!file) return 0;
  int64_t from;
  if (origin == SEEK_FROM_START) {
    from = baseOffset;
  } else if (origin == SEEK_FROM_CURRENT) {
    from = ftello(file);
    if (from < 0) return 0;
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
  if (fseeko(file, static_cast<off_t>(target), SEEK_SET) != 0) return 0;
  lastDirection = NONE;
  return 1;
}

bool FileStream::turnTo(Direction d) {
  if (lastDirection != d && lastDirection != NONE && fseeko(file, 0, SEEK_CUR) != 0) return false;
  lastDirection = d;
  return true;
}

int64_t FileStream::read(void* dest, int64_t count) {
  if (!file || count <= 0 || !turnTo(READING)) return 0;
  return static_cast<int64_t>(fread(dest, 1, static_cast<size_t>(count), file));
}

int64_t FileStream::write(const void* src, int64_t count) {
  if (!file || count <= 0 || !turnTo(WRITING)) return 0;
  return static_cast<int64_t>(fwrite(src, 1, static_cast<size_t>(count), file));
}

void FileStream::close() {
  if (file) fclose(file);
  file = nullptr;
  lastDirection = NONE;
  memFree(path);
  path = nullptr;
  baseOffset = 0;
}

int FileStream::flush() { return file ? fflush(file) : 0; }

}  // namespace vex
