/*
 * Sizes the space kept for a signature and fills in the two values that are known only after the
 * update is written. The sizing and range functions are pure arithmetic; the two writers overwrite
 * bytes in place and do not change the file's length. The reserve used for writing the dictionary
 * must also be the one passed to the range and contents functions, since each derives the string's
 * end from it.
 */
#include "writer/signature_bytes.h"

#include <cstdio>
#include <cstring>

#include "base/io_stream.h"
#include "base/mem_block.h"
#include "base/object_writer.h"

namespace vex {

namespace {

// Positions from byte 0 of the file while it lives.
class FileOrigin {
 public:
  // Must be constructed before the seek it is meant to affect. The destructor puts the base back
  // on every return path, but not the stream's position.
  explicit FileOrigin(IoStream* s) : stream_(s), base_(s->baseOffset) { stream_->baseOffset = 0; }
  ~FileOrigin() { stream_->baseOffset = base_; }
  FileOrigin(const FileOrigin&) = delete;
  FileOrigin& operator=(const FileOrigin&) = delete;

 private:
  IoStream* stream_;
  int64_t base_;
};

// The writer keeps strings below 2 GiB; the hex text is twice the bytes.
constexpr int32_t kMaxReserve = 0x3FFFF000;

}  // namespace

int32_t signatureReserve(int64_t identitySize) {
  if (identitySize < 1) return 8192;
  // A size of 4097 gives 4096 * (1 + 2) = 12288, so at least 4096 bytes remain beyond the
  // identity's size until the cap applies.
  const int64_t a = 4096 * ((identitySize - 1) / 4096 + 2);
  return a > kMaxReserve ? kMaxReserve : static_cast<int32_t>(a);
}

int32_t reserveForTrial(int32_t reserve, int32_t trialLength) {
  if (trialLength < 0) return 0;
  const int64_t needed = static_cast<int64_t>(trialLength) + 1024;
  if (needed <= reserve) return reserve;
  // With a reserve of 8192, a trial of 7168 bytes needs exactly 8192 and changes nothing; 7500
  // needs 8524 and raises it to 12288.
  const int64_t raised = (needed + 4095) / 4096 * 4096;
  return raised > kMaxReserve ? 0 : static_cast<int32_t>(raised);
}

bool signatureByteRange(int64_t contentsAt, int32_t reserve, int64_t fileSize, int64_t out[4]) {
  if (contentsAt < 0 || reserve <= 0 || fileSize < 0) return false;
  // The gap takes in both angle brackets: contentsAt 1000 and reserve 8192 give 17386, and a file
  // of 20000 bytes then leaves a second range of 2614.
  const int64_t after = contentsAt + 2 * static_cast<int64_t>(reserve) + 2;
  if (after > fileSize) return false;
  out[0] = 0;
  out[1] = contentsAt;
  out[2] = after;
  out[3] = fileSize - after;
  return true;
}

bool writeByteRangeValue(IoStream* file, int64_t slotAt, const int64_t range[4]) {
  if (file == nullptr || slotAt < 0) return false;
  char text[kByteRangeSlot + 32];
  const int n = std::snprintf(text, sizeof text, "[%lld %lld %lld %lld]", static_cast<long long>(range[0]),
                              static_cast<long long>(range[1]), static_cast<long long>(range[2]),
                              static_cast<long long>(range[3]));
  if (n <= 0 || n > kByteRangeSlot) return false;
  FileOrigin origin(file);
  return file->seek(SEEK_FROM_START, slotAt) != 0 && file->write(text, n) == n;
}

bool writeSignatureContents(IoStream* file, int64_t contentsAt, int32_t reserve, const SizedBuffer* der) {
  if (file == nullptr || der == nullptr || reserve <= 0 || der->length < 0 || der->length > reserve ||
      contentsAt < 0) {
    return false;
  }
  const int64_t total = 2 * static_cast<int64_t>(reserve) + 2;
  MemBlock<uint8_t> text;
  if (!text.allocate(static_cast<size_t>(total))) return false;
  FileOrigin origin(file);
  // The string in place must be the reserve as the writer left it.
  if (file->seek(SEEK_FROM_START, contentsAt) == 0 || file->read(text.get(), total) != total ||
      text.get()[0] != '<' || text.get()[total - 1] != '>') {
    return false;
  }
  static const char kHex[] = "0123456789ABCDEF";
  uint8_t* t = text.get() + 1;
  for (int32_t i = 0; i < reserve; ++i) {
    // Bytes past the signature become 00, which replaces the whole reserve and keeps the closing
    // bracket where the ByteRange expects it.
    const uint8_t b = i < der->length ? der->bytes()[i] : 0;
    t[2 * i] = static_cast<uint8_t>(kHex[b >> 4]);
    t[2 * i + 1] = static_cast<uint8_t>(kHex[b & 15]);
  }
  return file->seek(SEEK_FROM_START, contentsAt) != 0 && file->write(text.get(), total) == total;
}

}  // namespace vex
