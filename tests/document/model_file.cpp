/*
 * Opens a document model over a file or stream and loads its catalog, keeping the model only if
 * both succeed. Page references are taken and dropped under the model's mutex.
 */
#include "model_file.h"

#include <cstring>

#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"

namespace vex {

// Runs before the member file is destroyed, so the stream outlives the model opened on it.
ModelFile::~ModelFile() { delete model; }

int ModelFile::open(const char* path, SecurityHandler* handler, const EngineContext* engine, int openFlag) {
  if (!path || file.open(path, 1) != 0) return kModelNoFile;
  return open(&file, handler, engine, openFlag);
}

int ModelFile::open(IoStream* stream, SecurityHandler* handler, const EngineContext* engine, int openFlag) {
  delete model;
  model = new DocumentModel();
  int result = model->openDocument(stream, handler, openFlag);
  if (result == OPEN_OK && model->loadCatalog(engine) != 0) result = OPEN_DAMAGED;
  // Copied before the failure branch deletes the model that holds the name.
  memcpy(securityFilter, model->core.securityFilter, sizeof(securityFilter));
  if (result != OPEN_OK) {
    delete model;
    model = nullptr;
  }
  return result;
}

PdfPage* takePage(DocumentModel* model, int32_t index) {
  // One hold covers lookup and increment, so no dropPage can come between them.
  MutexHold hold(&model->mutex);
  PdfPage* page = model->pageTree.getPageLocked(&index);
  if (page != nullptr) page->refCount++;
  return page;
}

void dropPage(DocumentModel* model, PdfPage* page) {
  if (page == nullptr) return;
  MutexHold hold(&model->mutex);
  page->release();
}

}  // namespace vex
