// Byte streams through which documents are read and written. Positions are
// 64-bit and measured from a per-stream base offset, so that a document whose
// "%PDF-" header does not start at byte 0 can be addressed as if it did.
#pragma once

#include <cstdint>
#include <cstdio>

namespace vex {

// Origins of IoStream::seek.
enum : int { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };

class IoStream {
 public:
  int64_t baseOffset = 0;

  virtual ~IoStream() = default;
  // Length of the data after the base offset.
  virtual int64_t getSize() = 0;
  // Current position minus the base offset.
  virtual int64_t tell() = 0;
  // origin 0: base offset + offset; 1: current position + offset; 2: end +
  // offset. Returns 1 on success, 0 when the position could not be set.
  virtual int seek(int origin, int64_t offset) = 0;
  // Bytes transferred; fewer than count (0 included) at the end or on failure.
  virtual int64_t read(void* dest, int64_t count) = 0;
  virtual int64_t write(const void* src, int64_t count) = 0;
  // Says that about count bytes are to be written at the position, so that a
  // stream which grows can make its room once; writes nothing.
  virtual void expectWrite(int64_t count) { (void)count; }
  virtual void close() {}
  virtual int flush() { return 0; }
};

// A file of the C library's file interface, with 64-bit positions; opened for
// reading only, it reads through a window of its own (below).
class FileStream : public IoStream {
 public:
  char* path = nullptr;  // owned copy (memAlloc) of the last name given to open
  FILE* file = nullptr;

  FileStream() = default;
  // Constructs and calls open(path, mode); callers test `file`.
  FileStream(const char* path, int mode);
  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Mode 1: read ("rb"); 2 or 3: read and write an existing file ("rb+");
  // any other mode with bit 0x4: create or truncate ("wb+"); else nothing.
  // Returns 0 opened, 1 a file was already open (nothing changes), 2 failure
  // (the path copy is kept).
  int open(const char* path, int mode);

  int64_t getSize() override;
  int64_t tell() override;
  // Fails (0) without a file, for an unknown origin, and for a target before
  // the base offset or one the C library refuses; the position then stays.
  int seek(int origin, int64_t offset) override;
  int64_t read(void* dest, int64_t count) override;
  // Returns the count the C library actually accepted.
  int64_t write(const void* src, int64_t count) override;
  // Closes the file, frees the path, resets the base offset.
  void close() override;
  // fflush's result (0 or EOF); 0 without a file.
  int flush() override;

 private:
  // The C library needs a flush or a positioning call between a write and a
  // following read, and between a read and a following write; read and write
  // insert one when the direction changes.
  enum Direction : uint8_t { NONE, READING, WRITING };
  Direction lastDirection = NONE;
  bool turnTo(Direction d);

  // A file opened for reading only is read through a window of its own at
  // an explicit position: a document seeks before nearly every object, and
  // the C library's stream drops its buffer and asks the system again on
  // every seek. Seeks then only set the position; reads copy from the window
  // while it holds them.
  static constexpr int32_t kWindowBytes = 65536;
  bool windowed = false;
  uint8_t* window = nullptr;  // memAlloc, kWindowBytes
  int64_t windowStart = 0;    // file offset of window[0]
  int32_t windowLength = 0;
  int64_t position = 0;  // file offset of the next read while windowed
  int64_t readWindowed(uint8_t* dest, int64_t count);
};

// A fixed block the stream neither owns nor frees. Reads and writes stop at
// its end; seeks are clamped to 0 .. size; it never grows.
class MemoryStream : public IoStream {
 public:
  int64_t size = 0;
  int64_t position = 0;
  uint8_t* data = nullptr;

  MemoryStream() = default;
  MemoryStream(void* block, int64_t blockSize);
  ~MemoryStream() override;

  int64_t getSize() override;
  int64_t tell() override;
  int seek(int origin, int64_t offset) override;  // always 1
  int64_t read(void* dest, int64_t count) override;
  int64_t write(const void* src, int64_t count) override;
  // Forgets the block (nothing is freed); every field becomes 0.
  void close() override;
};

// An owned buffer that grows on write in whole multiples of 8192 bytes, up to
// the largest such multiple a 32-bit count holds. Callers take the bytes from
// `data` and `end` (or with takeData). A write that cannot grow the buffer
// (allocation failure or a size past the limit) empties the stream and
// returns 0; later writes start a new buffer.
class GrowableMemoryStream : public IoStream {
 public:
  static constexpr uint32_t kGrowStep = 8192;
  static constexpr uint32_t kMaxCapacity = 0xFFFFE000u;  // 4 GiB - 8 KiB

  uint8_t* data = nullptr;  // memRealloc block or null
  uint32_t position = 0;
  uint32_t end = 0;       // bytes stored
  uint32_t capacity = 0;  // bytes allocated, a multiple of 8192

  GrowableMemoryStream() = default;
  ~GrowableMemoryStream() override;
  GrowableMemoryStream(const GrowableMemoryStream&) = delete;
  GrowableMemoryStream& operator=(const GrowableMemoryStream&) = delete;

  int64_t getSize() override;
  int64_t tell() override;
  // Targets past `end` or before 0 land at `end`. Always 1.
  int seek(int origin, int64_t offset) override;
  int64_t read(void* dest, int64_t count) override;
  int64_t write(const void* src, int64_t count) override;
  // Grows the buffer to hold count more bytes past the position now; left as
  // it is when that is past the limit or memory is short.
  void expectWrite(int64_t count) override;
  // Frees the buffer; every field becomes 0.
  void close() override;

  // Hands the buffer (memFree it) and its length to the caller and leaves the
  // stream empty. Null when nothing was written.
  uint8_t* takeData(int64_t* length);
};

}  // namespace vex
