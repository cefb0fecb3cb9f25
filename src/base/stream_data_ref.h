// Shared ownership of stream data the engine keeps in memory: each stream
// record that reads the data holds a reference, so a copy of a record stays
// readable after its object took new data, and the data goes with the last
// record (not with the document's close).
#pragma once

#include <cstdint>

namespace vex {

class MemoryStream;
struct SharedStreamData;

class StreamDataRef {
 public:
  StreamDataRef() = default;
  // A reference to a MemoryStream over data (a memAlloc block, taken over:
  // freed with the last reference, or at once when no holder could be made,
  // which gives an empty reference).
  static StreamDataRef adopt(uint8_t* data, int64_t length);

  StreamDataRef(const StreamDataRef& other);
  StreamDataRef& operator=(const StreamDataRef& other);
  StreamDataRef(StreamDataRef&& other) noexcept;
  StreamDataRef& operator=(StreamDataRef&& other) noexcept;
  ~StreamDataRef() { reset(); }

  void reset();
  explicit operator bool() const { return block_ != nullptr; }
  // The stream over the data; null for an empty reference.
  MemoryStream* stream() const;
  // The records holding the data (a test's and a sweep's question).
  int32_t useCount() const;

 private:
  SharedStreamData* block_ = nullptr;
};

}  // namespace vex
