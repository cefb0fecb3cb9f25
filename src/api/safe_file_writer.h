// A file written whole or not at all: the bytes go into a temporary file
// beside the target (same folder, so the final rename stays on one file
// system), every write, seek, flush, sync and close is checked, and only
// after all of them succeeded is the temporary file renamed over the
// target. On any failure the temporary file is removed and the target is
// left as it was: a reader of the target never meets a cut file. A target
// this process holds open (the file an open document reads and saves
// into) is refused, since replacing it would cut the holder off from it.
//
// Used by Save As, Encrypt As, the extraction of embedded data and the
// command-line tool's outputs.
#pragma once

#include <cstdint>

#include "base/io_stream.h"

namespace vex {

class PdfDocument;
class StreamFilter;
struct PdfStream;

class SafeFileWriter : public IoStream {
 public:
  SafeFileWriter() = default;
  ~SafeFileWriter() override;  // abandons an uncommitted file
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Creates the temporary file for target. False for a null or empty path,
  // a target that is a folder, exists without write permission for us or
  // is held open by this process, a folder that does not exist or refuses
  // new files.
  bool begin(const char* target);

  // The stream operations of the writers; a short write or a failed seek
  // marks the file failed for good.
  int64_t getSize() override;
  int64_t tell() override;
  int seek(int origin, int64_t offset) override;
  int64_t read(void* dest, int64_t count) override;
  int64_t write(const void* src, int64_t count) override;
  int flush() override;

  // All n bytes, or false (and the file failed).
  bool writeAll(const void* bytes, int64_t n);
  // Everything the filter delivers, in pieces; false when a write failed or
  // the data passes maxBytes (a decoding bomb is refused, never cut short).
  bool writeFilter(StreamFilter* filter, int64_t maxBytes);

  // Flushes, syncs and closes the temporary file and renames it over the
  // target: true only when every step succeeded. False removes the
  // temporary file. Either way the writer is finished.
  bool commit();
  // Removes the temporary file (nothing when none is open or it was committed).
  void abandon();

  // The temporary file itself, read and write: a document opened over the
  // bytes written so far appends its update to them (an incremental save
  // of a copy). Its reads and writes bypass the checks above, so whoever
  // writes through it reports its own failures; commit() still flushes,
  // syncs and renames.
  FileStream* stream() { return &file_; }

  bool failed() const { return failed_; }
  bool open() const { return file_.file != nullptr; }

 private:
  FileStream file_;
  char* target_ = nullptr;  // memAlloc
  char* temp_ = nullptr;    // memAlloc
  int mode_ = 0644;
  bool failed_ = false;
  void release();
};

// The decoded data of a stream of doc written to path through a
// SafeFileWriter (within the document's decode limits): true only when the
// whole data reached the file; otherwise a file already at path stays as it
// was. The caller holds the document mutex.
bool saveDecodedStream(PdfDocument* doc, const PdfStream* stream, const char* path);

}  // namespace vex
