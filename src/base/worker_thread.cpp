/*
 * Runs a caller's function on a POSIX thread kept in a record, where a nonzero handle marks a
 * thread still to be joined.
 */
#include "base/worker_thread.h"

namespace vex {

Status startWorkerThread(WorkerThread* worker, void (*function)(void*), void* argument) {
  if (worker->handle) return Status::ok;
  worker->function = function;
  worker->argument = argument;
  // Created into a local because a failed pthread_create leaves its output undefined, while the
  // record's handle must stay zero.
  pthread_t t;
  if (pthread_create(&t, nullptr, workerThreadMain, worker) != 0) return Status::failed;
  worker->handle = t;
  return Status::ok;
}

void* workerThreadMain(void* record) {
  auto* worker = static_cast<WorkerThread*>(record);
  worker->function(worker->argument);
  return nullptr;
}

Status joinWorkerThread(WorkerThread* worker) {
  if (!worker->handle) return Status::ok;
  const int rc = pthread_join(worker->handle, nullptr);
  worker->handle = {};
  return rc == 0 ? Status::ok : Status::failed;
}

}  // namespace vex
