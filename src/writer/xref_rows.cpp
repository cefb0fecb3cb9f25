/*
 * Packs cross-reference rows and compresses them in memory. begin fixes the field widths and
 * starts zlib, add stages rows, and pump deflates the stage into a growing buffer that finish
 * hands to the caller. live_ holds from a successful begin to a successful finish, and add and
 * finish refuse to work without it.
 */
#include "writer/xref_rows.h"

#include <cstring>

#include "base/mem.h"

namespace vex {

// A successful finish clears live_ and out_, so this releases only what the packer still owns.
XrefRowPacker::~XrefRowPacker() {
  if (live_) deflateEnd(&zs_);
  memFree(out_);
}

bool XrefRowPacker::begin(int32_t secondWidth, int32_t thirdWidth) {
  if (secondWidth < 0 || secondWidth > 8 || thirdWidth < 0 || thirdWidth > 8) return false;
  j_ = secondWidth;
  k_ = thirdWidth;
  if (deflateInit2(&zs_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 14, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  live_ = true;
  return true;
}

// Deflates what is staged; the output grows by half whenever it is full.
bool XrefRowPacker::pump(int flush) {
  zs_.next_in = stage_;
  zs_.avail_in = static_cast<uInt>(staged_);
  for (;;) {
    if (outLength_ == outCapacity_) {
      int64_t grown = outCapacity_ < 4096 ? 4096 : outCapacity_ + outCapacity_ / 2;
      if (grown > INT32_MAX) return false;
      // The extra byte, not counted in outCapacity_, leaves room for the zero that finish writes
      // even when the buffer is exactly full.
      uint8_t* bigger = static_cast<uint8_t*>(memRealloc(out_, static_cast<size_t>(grown) + 1));
      if (bigger == nullptr) return false;
      out_ = bigger;
      outCapacity_ = grown;
    }
    zs_.next_out = out_ + outLength_;
    zs_.avail_out = static_cast<uInt>(outCapacity_ - outLength_);
    int rc = deflate(&zs_, flush);
    outLength_ = outCapacity_ - zs_.avail_out;
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR only means that no progress was possible, for example on a repeated flush, so
    // the loop goes on. Under Z_FINISH only Z_STREAM_END ends it.
    if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
    // Done when the input is used and zlib left room (nothing more pending).
    if (zs_.avail_in == 0 && zs_.avail_out != 0 && flush != Z_FINISH) break;
  }
  staged_ = 0;
  return true;
}

bool XrefRowPacker::add(uint8_t type, uint64_t second, uint64_t third) {
  if (!live_ || failed_) return false;
  const int32_t rowLength = 1 + j_ + k_;
  // With 7-byte rows, 583 rows (4081 bytes) fit under the limit of 4084; the next one flushes
  // first.
  if (staged_ + rowLength > kStage - 12 && !pump(Z_SYNC_FLUSH)) {
    failed_ = true;
    return false;
  }
  uint8_t* p = stage_ + staged_;
  *p++ = type;
  // High byte first: 0x1234 in a 2-byte field gives 12 34. Bytes above the field's width are
  // dropped.
  for (int32_t i = j_ - 1; i >= 0; i--) *p++ = static_cast<uint8_t>(i < 8 ? second >> (8 * i) : 0);
  for (int32_t i = k_ - 1; i >= 0; i--) *p++ = static_cast<uint8_t>(i < 8 ? third >> (8 * i) : 0);
  staged_ += rowLength;
  return true;
}

uint8_t* XrefRowPacker::finish(int64_t* length) {
  *length = 0;
  if (!live_ || failed_ || !pump(Z_SYNC_FLUSH) || !pump(Z_FINISH)) return nullptr;
  deflateEnd(&zs_);
  live_ = false;
  uint8_t* result = out_;
  out_ = nullptr;
  result[outLength_] = 0;
  *length = outLength_;
  return result;
}

}  // namespace vex
