/*
 * Keeps one heap block per data buffer, holding the bytes, a MemoryStream over them and a count
 * that starts at 1 for the adopting reference. Copying a reference raises the count, while moving
 * one hands the pointer on and leaves the count alone. Dropping a reference goes through reset,
 * which deletes the block with the last one.
 */
#include "base/stream_data_ref.h"

#include <atomic>
#include <new>

#include "base/io_stream.h"
#include "base/mem.h"

namespace vex {

// Counted atomically: a record may be dropped on another thread than the
// one that copied it.
struct SharedStreamData {
  SharedStreamData(uint8_t* bytes, int64_t length) : stream(bytes, length), data(bytes) {}
  ~SharedStreamData() { memFree(data); }
  MemoryStream stream;  // borrows data
  uint8_t* data;
  std::atomic<int32_t> uses{1};
};

StreamDataRef StreamDataRef::adopt(uint8_t* data, int64_t length) {
  StreamDataRef ref;
  ref.block_ = new (std::nothrow) SharedStreamData(data, length < 0 ? 0 : length);
  if (ref.block_ == nullptr) memFree(data);
  return ref;
}

StreamDataRef::StreamDataRef(const StreamDataRef& other) : block_(other.block_) {
  // Relaxed order is enough here, since other's own reference keeps the block alive meanwhile.
  if (block_ != nullptr) block_->uses.fetch_add(1, std::memory_order_relaxed);
}

StreamDataRef& StreamDataRef::operator=(const StreamDataRef& other) {
  if (other.block_ != nullptr) other.block_->uses.fetch_add(1, std::memory_order_relaxed);
  reset();
  block_ = other.block_;
  return *this;
}

StreamDataRef::StreamDataRef(StreamDataRef&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }

StreamDataRef& StreamDataRef::operator=(StreamDataRef&& other) noexcept {
  if (this != &other) {
    reset();
    block_ = other.block_;
    other.block_ = nullptr;
  }
  return *this;
}

void StreamDataRef::reset() {
  SharedStreamData* b = block_;
  block_ = nullptr;
  // fetch_sub returns the count before the drop, so 1 marks the last reference. The acq_rel order
  // makes other threads' use of the data finish before the delete.
  if (b != nullptr && b->uses.fetch_sub(1, std::memory_order_acq_rel) == 1) delete b;
}

MemoryStream* StreamDataRef::stream() const { return block_ != nullptr ? &block_->stream : nullptr; }

int32_t StreamDataRef::useCount() const { return block_ != nullptr ? block_->uses.load(std::memory_order_relaxed) : 0; }

}  // namespace vex
