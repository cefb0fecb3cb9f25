// A minimal worker-thread wrapper over POSIX threads. One controlling thread
// starts a record, later joins it, and only then may start it again.
#pragma once

#include <pthread.h>

#include "base/status.h"

namespace vex {

struct WorkerThread {
  void (*function)(void* argument) = nullptr;  // the work to run
  void* argument = nullptr;
  pthread_t handle = {};  // zero while no thread exists
};

// With a thread already set: ok, and nothing changes. Otherwise keeps
// function and argument and creates a thread (default attributes) running
// workerThreadMain on the record; failed when it cannot be created (the
// record then keeps function and argument but no handle).
Status startWorkerThread(WorkerThread* worker, void (*function)(void*), void* argument);

// Thread entry: calls function(argument), then ends with a null result.
void* workerThreadMain(void* worker);

// With a thread set: waits for it and clears the handle; failed when the
// wait failed. Without one: ok.
Status joinWorkerThread(WorkerThread* worker);

}  // namespace vex
