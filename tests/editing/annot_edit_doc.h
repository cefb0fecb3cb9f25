// The document the annotation-editing tests work on: a scratch copy of a
// fixture of tests/fixtures/editing (or of any file) opened read-write with
// every service of the engine, its pages with their content loaded, saved
// incrementally; and small readers of what was stored.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/io_stream.h"
#include "base/pdf_value.h"
#include "document/document_model.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "forms/form_services_impl.h"
#include "test_support.h"
#include "writer/incremental_save.h"

namespace vex {
namespace annotedit {

class AnnotEditDoc {
 public:
  AnnotEditDoc() { installEngineServices(&engine_.services); }
  ~AnnotEditDoc() {
    for (PdfPage* p : pages_) {
      if (opened_[p]) p->unloadContent();
      p->release();
    }
  }

  // A fixture of tests/fixtures/editing, or with absolute an existing file.
  bool open(const std::string& source, const std::string& name, bool absolute = false) {
    std::vector<uint8_t> bytes;
    path = testsupport::scratchDir() + "/" + name;
    const std::string from = absolute ? source : testsupport::fixturePath("editing/" + source);
    if (!testsupport::readFile(from, bytes) || !testsupport::writeFile(path, bytes.data(), bytes.size()) ||
        stream_.open(path.c_str(), 3) != 0)
      return false;
    model.reset(new DocumentModel());
    return model->openDocument(&stream_, nullptr, 1) == OPEN_OK && model->loadCatalog(&engine_) == 0;
  }

  PdfDocument* doc() { return &model->core; }
  int32_t pageCount() { return model->pageTree.pageCount; }

  // Page index with one reference held; its content loaded unless closed.
  PdfPage* page(int32_t index, bool open = true) {
    int32_t i = index;
    PdfPage* p = model->pageTree.getPage(&i, nullptr);
    if (p == nullptr) return nullptr;
    p->refCount++;
    if (open) p->loadContent(nullptr);
    pages_.push_back(p);
    opened_[p] = open;
    return p;
  }

  bool save() { return saveIncremental(doc(), nullptr, nullptr) == SAVE_DONE; }

  // The object as the document now reads it.
  PdfValue load(int32_t objNum) {
    PdfValue v;
    doc()->getIndirectObject(v.get(), objNum, 0);
    return v;
  }

  std::string path;
  std::unique_ptr<DocumentModel> model;

 private:
  EngineContext engine_;
  FileStream stream_;
  std::vector<PdfPage*> pages_;
  std::map<PdfPage*, bool> opened_;
};

inline std::string nameEntry(const PdfDict* d, const char* key) {
  const PdfObject* v = d != nullptr ? dictFind(d, key) : nullptr;
  return v != nullptr && v->kind == KIND_NAME ? v->name : "";
}

inline double number(const PdfObject* v) {
  if (v == nullptr) return -1e9;
  if (v->kind == KIND_INT) return v->intValue;
  if (v->kind == KIND_REAL) return static_cast<double>(v->real) / FIXED26_ONE;
  return -1e9;
}

// The four numbers of an array entry (Rect), empty when not an array of four.
inline std::vector<double> rectEntry(const PdfDict* d, const char* key) {
  const PdfObject* v = d != nullptr ? dictFind(d, key) : nullptr;
  std::vector<double> out;
  if (v == nullptr || v->kind != KIND_ARRAY || v->array->count != 4) return out;
  for (int32_t i = 0; i < 4; ++i) out.push_back(number(&v->array->items[i]));
  return out;
}

inline double toPoints(Fixed26 v) { return static_cast<double>(v) / FIXED26_ONE; }
inline Fixed26 fromPoints(double v) { return static_cast<Fixed26>(v * FIXED26_ONE); }
inline FixedRect rectOf(double x0, double y0, double x1, double y1) {
  return {fromPoints(x0), fromPoints(y0), fromPoints(x1), fromPoints(y1)};
}

// The file's bytes.
inline std::string fileBytes(const std::string& path) {
  std::vector<uint8_t> b;
  testsupport::readFile(path, b);
  return std::string(b.begin(), b.end());
}

// qpdf --check on a file: "" when clean (or qpdf is missing), else its output.
inline std::string qpdfProblems(const std::string& path) {
  if (!testsupport::haveTool("qpdf")) return "";
  std::string out;
  const int rc = testsupport::runCommand("qpdf --check " + testsupport::shellQuote(path) + " 2>&1", &out);
  return rc == 0 ? "" : out;
}

}  // namespace annotedit
}  // namespace vex
