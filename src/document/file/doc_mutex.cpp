/*
 * Repeats failing pthread mutex calls until they succeed, so callers get no error code to check.
 */
#include "document/file/doc_mutex.h"

#include <unistd.h>

namespace vex {

namespace {

constexpr useconds_t kRetrySleep = 10;  // microseconds

}  // namespace

void mutexInitRetry(pthread_mutex_t* m) {
  while (pthread_mutex_init(m, nullptr) != 0) usleep(kRetrySleep);
}

// A contended mutex waits inside pthread_mutex_lock itself; the sleep runs only after an error
// return.
void mutexLockRetry(pthread_mutex_t* m) {
  while (pthread_mutex_lock(m) != 0) usleep(kRetrySleep);
}

void mutexUnlockRetry(pthread_mutex_t* m) {
  while (pthread_mutex_unlock(m) != 0) usleep(kRetrySleep);
}

void mutexDestroyRetry(pthread_mutex_t* m) {
  while (pthread_mutex_destroy(m) != 0) usleep(kRetrySleep);
}

}  // namespace vex
