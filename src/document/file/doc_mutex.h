// The document-mutex idiom: every init, lock, unlock and destroy of a document
// or cache mutex is repeated after a 10-microsecond sleep until the call
// succeeds. The mutexes are plain (not recursive).
#pragma once

#include <pthread.h>

namespace vex {

void mutexInitRetry(pthread_mutex_t* m);
void mutexLockRetry(pthread_mutex_t* m);
void mutexUnlockRetry(pthread_mutex_t* m);
void mutexDestroyRetry(pthread_mutex_t* m);

}  // namespace vex
