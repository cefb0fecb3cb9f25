/*
 * Presents a file and a block of memory as one continuous stream, joined at a fixed absolute
 * position. Reads choose their source by position, while writes go only to the memory block, until
 * commit copies that block to the file. Positions are kept absolute inside and are converted with
 * baseOffset at the public calls. The file is borrowed, and its own base offset is changed only
 * for the length of a call.
 */
#include "writer/signature_staging.h"

namespace vex {

StagedAppendStream::StagedAppendStream(IoStream* file, int64_t end)
    : file_(file), start_(0), position_(0) {
  baseOffset = file != nullptr ? file->baseOffset : 0;
  // Fixed once, from the base offset at construction: base 10 and end 1000 give 1010. Setting this
  // stream's baseOffset to 0 later moves no data; tell at the start then answers 1010 instead of
  // 1000.
  start_ = baseOffset + (end > 0 ? end : 0);
  position_ = start_;
}

int64_t StagedAppendStream::fileSizeAbsolute() {
  if (file_ == nullptr) return 0;
  return file_->getSize() + file_->baseOffset;
}

int64_t StagedAppendStream::getSize() {
  // The file can reach beyond the staged bytes, so the larger of the two ends counts.
  const int64_t own = start_ + staged_.getSize();
  const int64_t disk = fileSizeAbsolute();
  return (own > disk ? own : disk) - baseOffset;
}

int64_t StagedAppendStream::tell() { return position_ - baseOffset; }

int StagedAppendStream::seek(int origin, int64_t offset) {
  int64_t from;
  if (origin == SEEK_FROM_START) {
    from = baseOffset;
  } else if (origin == SEEK_FROM_CURRENT) {
    from = position_;
  } else if (origin == SEEK_FROM_END) {
    // getSize is relative to the base, so the base is added back to get an absolute position.
    from = getSize() + baseOffset;
  } else {
    return 0;
  }
  int64_t target = 0;
  if (__builtin_add_overflow(from, offset, &target) || target < baseOffset || target < 0) return 0;
  position_ = target;
  return 1;
}

// Bytes of the file at an absolute position: the file's own base offset is
// set aside for the one call, so that bytes before "%PDF-" can be read too.
int64_t StagedAppendStream::readFile(int64_t at, uint8_t* dest, int64_t count) {
  if (file_ == nullptr || count <= 0) return 0;
  const int64_t base = file_->baseOffset;
  file_->baseOffset = 0;
  int64_t got = 0;
  if (file_->seek(SEEK_FROM_START, at)) got = file_->read(dest, count);
  file_->baseOffset = base;
  return got < 0 ? 0 : got;
}

int64_t StagedAppendStream::read(void* dest, int64_t count) {
  if (dest == nullptr || count <= 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(dest);
  int64_t done = 0;
  const int64_t stagedEnd = start_ + staged_.getSize();
  while (done < count) {
    const int64_t at = position_;
    int64_t n = 0;
    if (at < start_) {
      // A read across the join is split: with start_ 1010 and position 1000, a request for 30
      // bytes takes 10 from the file and the next round continues in the staged bytes.
      const int64_t want = count - done < start_ - at ? count - done : start_ - at;
      n = readFile(at, out + done, want);
    } else if (at < stagedEnd) {
      const int64_t want = count - done < stagedEnd - at ? count - done : stagedEnd - at;
      if (staged_.seek(SEEK_FROM_START, at - start_)) n = staged_.read(out + done, want);
    } else {
      // Beyond what was staged: what an earlier failed save left on disk.
      n = readFile(at, out + done, count - done);
    }
    if (n <= 0) break;
    position_ += n;
    done += n;
  }
  return done;
}

int64_t StagedAppendStream::write(const void* src, int64_t count) {
  if (src == nullptr || count <= 0 || position_ < start_) return 0;
  const int64_t offset = position_ - start_;
  // A position past the staged bytes is reached with zeros first.
  static const uint8_t kZeros[256] = {0};
  // A seek may go past the staged end without growing it; the gap is closed only here, a gap of
  // 600 in steps of 256, 256 and 88.
  while (staged_.getSize() < offset) {
    const int64_t gap = offset - staged_.getSize();
    const int64_t n = gap < static_cast<int64_t>(sizeof kZeros) ? gap : static_cast<int64_t>(sizeof kZeros);
    if (!staged_.seek(SEEK_FROM_END, 0) || staged_.write(kZeros, n) != n) return 0;
  }
  if (!staged_.seek(SEEK_FROM_START, offset)) return 0;
  const int64_t n = staged_.write(src, count);
  if (n > 0) position_ += n;
  return n < 0 ? 0 : n;
}

bool StagedAppendStream::commit() {
  if (file_ == nullptr) return false;
  const int64_t n = staged_.getSize();
  const int64_t base = file_->baseOffset;
  file_->baseOffset = 0;
  // The target is start_, not the current position, so seeks made while patching staged bytes do
  // not matter. The staged bytes are kept afterwards, and the file's base offset is restored on
  // failure as well.
  bool ok = file_->seek(SEEK_FROM_START, start_) != 0;
  ok = ok && (n == 0 || file_->write(staged_.data, n) == n);
  ok = ok && file_->flush() == 0;
  file_->baseOffset = base;
  return ok;
}

}  // namespace vex
