// Helpers of the writer tests: documents opened for writing from a scratch
// copy of a fixture, a page text edit, and the oracle tools' answers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cstring>
#include <vector>

#include "base/io_stream.h"
#include "document/document_model.h"
#include "security/security_handler.h"
#include "security/standard_security_handler.h"
#include "test_support.h"

namespace vex {

class PdfDocument;

namespace writertest {

// A scratch copy of a fixture opened read-write (as the open export opens a
// writable file), optionally with a password, as a document model or as a
// class deriving from it (the API layer's handle).
template <typename Model>
struct BasicWritableDoc {
  std::string path;
  FileStream stream;
  std::unique_ptr<SecurityHandler> handler;
  std::unique_ptr<Model> model;
  int code = -100;  // 0 opened, else the model's open result (4: no catalog)

  PdfDocument* doc() { return model ? &model->core : nullptr; }
  Model* handle() { return model.get(); }
};
using WritableDoc = BasicWritableDoc<DocumentModel>;

// Copies fixture (a path under tests/fixtures) to a new scratch file and
// opens it; w->code is 0 when it opened.
template <typename Model>
void openWritableCopy(const std::string& fixture, const std::string& name, BasicWritableDoc<Model>* w,
                      const char* password = nullptr) {
  std::vector<uint8_t> bytes;
  w->path = testsupport::scratchDir() + "/" + name;
  if (!testsupport::readFile(testsupport::fixturePath(fixture), bytes) ||
      !testsupport::writeFile(w->path, bytes.data(), bytes.size()))
    return;
  if (w->stream.open(w->path.c_str(), 3) != 0) return;
  if (password != nullptr) {
    w->handler.reset(new StandardSecurityHandler(reinterpret_cast<const uint8_t*>(password),
                                                 static_cast<int32_t>(strlen(password))));
  }
  w->model.reset(new Model());
  w->code = w->model->openDocument(&w->stream, w->handler.get(), 1);
  if (w->code == OPEN_OK) w->code = w->model->loadCatalog(nullptr);
  if (w->code != 0) w->model.reset();
}

// Replaces the content of page index with a new Flate stream drawing text in
// the page's font F1 (Helvetica in the fixtures). False when the page
// cannot be found.
bool replacePageText(PdfDocument* doc, DocumentModel* model, int32_t index, const std::string& text);

// qpdf --check passes (with the password when given). Skips nothing: the
// caller tests haveTool("qpdf").
bool qpdfCheck(const std::string& path, const std::string& password = "");
// pdftotext of the whole document ("" when it fails).
std::string pdfText(const std::string& path, const std::string& password = "");
// The first count bytes of both files are the same.
bool samePrefix(const std::string& original, const std::string& updated);
// The whole file as a string ("" when it cannot be read).
std::string fileText(const std::string& path);
// The object ref of doc as the writer writes it without wrapping (a
// stream: its dictionary only).
std::string writtenObject(PdfDocument* doc, int32_t objNum, int32_t gen);
// The number of "%%EOF" markers in the file.
int countEofMarkers(const std::string& path);

}  // namespace writertest

class PdfDocument;
struct ObjectRef;

namespace writertest {

// A new document written to path: the header, then pages drawing each of
// the given image or form XObjects (one per page, 200 x 200, scaled to the
// page), saved with the cross-reference stream writer.
struct NewDoc {
  std::string path;
  FileStream stream;
  PdfDocument* doc = nullptr;

  NewDoc();
  ~NewDoc();
  NewDoc(const NewDoc&) = delete;
  NewDoc& operator=(const NewDoc&) = delete;
};

// Creates path ("wb+") and starts a new document on it.
bool startNewDocument(NewDoc* d, const std::string& name);
// Appends a page drawing the XObject ref scaled to the page.
bool addXObjectPage(NewDoc* d, int32_t objNum, int32_t gen);

}  // namespace writertest

}  // namespace vex
