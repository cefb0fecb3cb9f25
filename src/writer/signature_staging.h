// The stream a signing save writes through: the document's file as it is
// below its current end, and everything written at or after that end held
// in memory until commit appends it to the file in one write. A save that
// fails, or a signature that cannot be made before anything is final,
// leaves the file on disk exactly as it was; the bytes before the end can
// be read but never written, so no signed revision is touched. Positions
// follow the file's own base offset ("%PDF-"); a caller that sets this
// stream's baseOffset to 0 addresses bytes from byte 0 of the file.
#pragma once

#include <cstdint>

#include "base/io_stream.h"

namespace vex {

class StagedAppendStream : public IoStream {
 public:
  // end: the file's length relative to its base offset (the document's
  // fileLength), where the staged bytes begin.
  StagedAppendStream(IoStream* file, int64_t end);
  ~StagedAppendStream() override = default;
  StagedAppendStream(const StagedAppendStream&) = delete;
  StagedAppendStream& operator=(const StagedAppendStream&) = delete;

  int64_t getSize() override;
  int64_t tell() override;
  int seek(int origin, int64_t offset) override;
  int64_t read(void* dest, int64_t count) override;
  // Writes before the staged start are refused (0 bytes).
  int64_t write(const void* src, int64_t count) override;
  // Nothing reaches the disk before commit.
  int flush() override { return 0; }

  // Appends the staged bytes to the file at the staged start and flushes;
  // false when a write or the flush fails.
  bool commit();

 private:
  IoStream* file_;
  int64_t start_;     // absolute position (from byte 0) of the first staged byte
  int64_t position_;  // absolute
  GrowableMemoryStream staged_;

  int64_t fileSizeAbsolute();
  int64_t readFile(int64_t at, uint8_t* dest, int64_t count);
};

}  // namespace vex
