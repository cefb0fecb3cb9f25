// Construction, close and destruction of the document model.
#include "document/document_model.h"

#include "base/mem.h"
#include "document/file/mutex_hold.h"

namespace vex {

DocumentModel::DocumentModel() { core.documentMutex = &mutex; }

void DocumentModel::close() {
  MutexHold hold(&mutex);
  version[0] = 0;
  pageTree.unload();
  releaseStructures();
  clearValue(&catalog);
  clearValue(&info);
  memFree(pageSizes.records);
  pageSizes.records = nullptr;
  pageSizes.count = 0;
  pageSizes.busy = 0;
  core.close();
}

DocumentModel::~DocumentModel() {
  close();
  memFree(pageSizes.records);
  pageSizes.records = nullptr;
  // The page items were released by close, before the core they read from;
  // the core's own destructor runs after this body.
  pageTree.unload();
  clearArray(&pageTree.kids);
  clearValue(&info);
  clearValue(&catalog);
}

}  // namespace vex
