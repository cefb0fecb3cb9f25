// A minimal worker-thread wrapper over POSIX threads. One controlling thread
// starts a record, later joins it, and only then may start it again.
#pragma once

#include <pthread.h>

namespace vex {

struct WorkerThread {
  void (*function)(void* argument) = nullptr;  // the work to run
  void* argument = nullptr;
  pthread_t handle = {};  // zero while no thread exists
};

// With a thread already set: returns true and changes nothing. Otherwise keeps
// function and argument, creates a thread (default attributes) running
// workerThreadMain on the record and returns whether creation succeeded; on
// failure the record keeps function and argument but no handle.
bool startWorkerThread(WorkerThread* worker, void (*function)(void*), void* argument);

// Thread entry: calls function(argument), then ends with a null result.
void* workerThreadMain(void* worker);

// With a thread set: waits for it, clears the handle and returns the wait's
// result code. Otherwise returns 0.
int joinWorkerThread(WorkerThread* worker);

}  // namespace vex
