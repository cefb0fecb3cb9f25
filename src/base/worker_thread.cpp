#include "base/worker_thread.h"

namespace vex {

bool startWorkerThread(WorkerThread* worker, void (*function)(void*), void* argument) {
  if (worker->handle) return true;
  worker->function = function;
  worker->argument = argument;
  pthread_t t;
  if (pthread_create(&t, nullptr, workerThreadMain, worker) != 0) return false;
  worker->handle = t;
  return true;
}

void* workerThreadMain(void* record) {
  auto* worker = static_cast<WorkerThread*>(record);
  worker->function(worker->argument);
  return nullptr;
}

int joinWorkerThread(WorkerThread* worker) {
  if (!worker->handle) return 0;
  const int rc = pthread_join(worker->handle, nullptr);
  worker->handle = {};
  return rc;
}

}  // namespace vex
