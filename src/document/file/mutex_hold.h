// Holds a mutex (the document mutex or the page-size cache's) for a scope.
// Both are plain std::mutex: no path locks one of them twice, and the cache
// mutex is only ever taken after the document mutex (or alone). A null
// mutex is not locked.
#pragma once

#include <mutex>

namespace vex {

class MutexHold {
 public:
  explicit MutexHold(std::mutex* m) : m_(m) {
    if (m_ != nullptr) m_->lock();
  }
  ~MutexHold() {
    if (m_ != nullptr) m_->unlock();
  }
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;

 private:
  std::mutex* m_;
};

}  // namespace vex
