// The memory of one script run's engine heap. Every block the engine takes
// is linked into the run's own list, so a heap abandoned after a fatal
// engine error is freed block by block without the engine's help; the
// total is capped so a script cannot take the process's memory; and tests
// can refuse chosen allocations through an observer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vex {

// Asked before every allocation and every growing reallocation of a run.
class ScriptAllocObserver {
 public:
  // False refuses the allocation (the engine sees an out-of-memory answer).
  virtual bool allowAllocation(size_t size) = 0;

 protected:
  ~ScriptAllocObserver() = default;
};

class ScriptHeapMemory {
 public:
  // The most a run's heap may hold at once.
  static constexpr size_t kLimit = size_t{256} << 20;

  explicit ScriptHeapMemory(ScriptAllocObserver* observer = nullptr) : observer_(observer) {}
  ~ScriptHeapMemory() { freeAll(); }
  ScriptHeapMemory(const ScriptHeapMemory&) = delete;
  ScriptHeapMemory& operator=(const ScriptHeapMemory&) = delete;

  void* allocate(size_t size);
  // A null block is allocated; size 0 frees the block and answers null.
  void* reallocate(void* block, size_t size);
  void release(void* block);
  // Frees every block still linked (an abandoned heap's).
  void freeAll();

  size_t bytesInUse() const { return inUse_; }
  int64_t blocksInUse() const { return blocks_; }

 private:
  struct alignas(16) Header {
    Header* prev;
    Header* next;
    size_t size;
  };
  bool admit(size_t size, size_t replacing);
  void link(Header* h);
  void unlink(Header* h);

  ScriptAllocObserver* observer_;
  Header* first_ = nullptr;
  size_t inUse_ = 0;
  int64_t blocks_ = 0;
};

}  // namespace vex
