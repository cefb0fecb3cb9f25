// A font file read only for its table directory and names, when the host
// registers its fonts. Registering reads a few hundred bytes of each of
// dozens of files: reading just the bytes asked for, where they are, costs
// the system far less than filling a document reader's 64 KiB window.
#pragma once

#include <cstdint>

#include "base/io_stream.h"

namespace vex {

class FontProbeStream : public IoStream {
 public:
  explicit FontProbeStream(const char* path);
  ~FontProbeStream() override;
  FontProbeStream(const FontProbeStream&) = delete;
  FontProbeStream& operator=(const FontProbeStream&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  int64_t getSize() override;
  int64_t tell() override { return position_ - baseOffset; }
  int seek(int origin, int64_t offset) override;
  int64_t read(void* dest, int64_t count) override;
  int64_t write(const void*, int64_t) override { return 0; }
  void close() override;

 private:
  int fd_ = -1;
  int64_t size_ = -1;
  int64_t position_ = 0;  // file offset of the next read
};

}  // namespace vex
