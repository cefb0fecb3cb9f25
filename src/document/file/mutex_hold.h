// Holds a mutex (the document or the page-size cache mutex) for a scope,
// with the retrying lock and unlock of the document-mutex idiom. A null
// mutex is not locked.
#pragma once

#include <pthread.h>

#include "document/file/doc_mutex.h"

namespace vex {

class MutexHold {
 public:
  explicit MutexHold(pthread_mutex_t* m) : m_(m) {
    if (m_ != nullptr) mutexLockRetry(m_);
  }
  ~MutexHold() {
    if (m_ != nullptr) mutexUnlockRetry(m_);
  }
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;

 private:
  pthread_mutex_t* m_;
};

}  // namespace vex
