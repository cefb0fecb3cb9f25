// Documents opened for the tests of the document layer: a file path and the
// document model together, opened with the model's own open sequence
// (read-only), and the page references the page handles would hold.
#pragma once

#include <cstdint>

#include "base/io_stream.h"
#include "document/document_model.h"

namespace vex {

class PdfPage;

// ModelFile::open's answer when the path cannot be opened.
constexpr int kModelNoFile = -10;

class ModelFile {
 public:
  ModelFile() = default;
  ~ModelFile();
  ModelFile(const ModelFile&) = delete;
  ModelFile& operator=(const ModelFile&) = delete;

  // OPEN_OK, OPEN_DAMAGED (also when the catalog cannot be read),
  // OPEN_REFUSED or kModelNoFile; the model stays only on OPEN_OK.
  int open(const char* path, SecurityHandler* handler = nullptr, const EngineContext* engine = nullptr,
           int openFlag = 1);
  // The same over a stream the caller keeps alive.
  int open(IoStream* stream, SecurityHandler* handler = nullptr, const EngineContext* engine = nullptr,
           int openFlag = 1);

  DocumentModel* model = nullptr;
  PdfDocument* doc() { return model ? &model->core : nullptr; }

  // What a refused or failed open left behind: the Encrypt filter name.
  char securityFilter[32] = {0};

 private:
  FileStream file;
};

// The page at index with one reference added for the caller, or null; and
// the reference given back (null is ignored).
PdfPage* takePage(DocumentModel* model, int32_t index);
void dropPage(DocumentModel* model, PdfPage* page);

}  // namespace vex
