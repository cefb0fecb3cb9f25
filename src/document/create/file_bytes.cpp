#include "document/create/file_bytes.h"

#include <cstdio>

#include "base/mem.h"

namespace vex {

uint8_t* readWholeFile(const char* path, int64_t maxLength, int64_t* length) {
  *length = 0;
  if (path == nullptr || path[0] == 0) return nullptr;
  FILE* f = fopen(path, "rb");
  if (f == nullptr) return nullptr;
  uint8_t* data = nullptr;
  int64_t used = 0, capacity = 0;
  // The size from the end position is only a hint: the block grows while
  // the reads go on, so a file that changes or lies about its size is read
  // as it is.
  if (fseeko(f, 0, SEEK_END) == 0) {
    off_t end = ftello(f);
    if (end > 0 && end <= maxLength) {
      data = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(end) + 1));
      if (data != nullptr) capacity = static_cast<int64_t>(end);
    }
  }
  if (fseeko(f, 0, SEEK_SET) != 0) {
    memFree(data);
    fclose(f);
    return nullptr;
  }
  for (;;) {
    if (used == capacity) {
      int64_t grown = capacity < 65536 ? 65536 : capacity + capacity / 2;
      if (grown > maxLength) grown = maxLength;
      if (grown <= used) {
        // At the limit: one more byte means the file is too large.
        int c = fgetc(f);
        if (c == EOF && !ferror(f)) break;
        memFree(data);
        fclose(f);
        return nullptr;
      }
      uint8_t* bigger = static_cast<uint8_t*>(memRealloc(data, static_cast<size_t>(grown) + 1));
      if (bigger == nullptr) {
        memFree(data);
        fclose(f);
        return nullptr;
      }
      data = bigger;
      capacity = grown;
    }
    size_t got = fread(data + used, 1, static_cast<size_t>(capacity - used), f);
    used += static_cast<int64_t>(got);
    if (got == 0) {
      if (ferror(f)) {
        memFree(data);
        fclose(f);
        return nullptr;
      }
      break;
    }
  }
  fclose(f);
  if (data == nullptr) {
    data = static_cast<uint8_t*>(memAlloc(1));
    if (data == nullptr) return nullptr;
  }
  data[used] = 0;
  *length = used;
  return data;
}

}  // namespace vex
