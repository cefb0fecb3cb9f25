// Builds small PDF files byte by byte for the document-core tests: objects at
// known offsets, classic cross-reference tables with their trailers,
// unfiltered cross-reference streams and object streams.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/io_stream.h"
#include "base/pdf_object.h"
#include "document/document_model.h"

namespace vex {

struct XrefRow {
  int type;  // 0 free, 1 in use, 2 compressed
  int64_t f2;
  int64_t f3;
};

class PdfBuilder {
 public:
  std::string data;
  std::map<int, int64_t> offsets;  // object number -> offset of its header

  // "%PDF-<version>" and, when marked, a binary comment line.
  explicit PdfBuilder(const char* version = "1.7", bool marked = true);

  void raw(const std::string& text) { data += text; }
  int64_t size() const { return static_cast<int64_t>(data.size()); }

  // "num gen obj\n<body>\nendobj\n"; returns the header's offset.
  int64_t object(int num, const std::string& body, int gen = 0);
  // A stream object whose dictionary (without the enclosing << >>) gets the
  // Length of bytes.
  int64_t stream(int num, const std::string& dictEntries, const std::string& bytes, int gen = 0);
  // An object stream holding the given members (number, body) in order.
  int64_t objectStream(int num, const std::vector<std::pair<int, std::string>>& members,
                       const std::string& extraEntries = "");

  // A classic table with one subsection per run of consecutive numbers in
  // nums (each row "offset 00000 n"), and a trailer. Returns the offset of
  // "xref".
  int64_t xrefTable(const std::vector<int>& nums, const std::string& trailerEntries, int size = -1);
  // A cross-reference stream object num with W [1 4 2], no filter.
  int64_t xrefStream(int num, const std::map<int, XrefRow>& rows, const std::string& extraEntries, int size = -1);
  void startxref(int64_t offset);
};

// A document opened over the builder's bytes (kept alive by the test), as a
// document model or as a class deriving from it (the API layer's handle).
template <typename Model>
struct BasicOpenedDoc {
  std::string bytes;
  MemoryStream stream;
  std::unique_ptr<Model> handle;
  int openResult = -100;     // DocumentModel::openDocument
  int catalogResult = -100;  // DocumentModel::loadCatalog (when opened)

  explicit BasicOpenedDoc(const std::string& data, int openFlag = 1, bool loadCatalog = true,
                          const EngineContext* engine = nullptr)
      : bytes(data), stream(bytes.data(), static_cast<int64_t>(bytes.size())), handle(new Model()) {
    openResult = handle->openDocument(&stream, nullptr, openFlag);
    if (openResult == OPEN_OK && loadCatalog) catalogResult = handle->loadCatalog(engine);
  }
  PdfDocument* doc() { return &handle->core; }
};
using OpenedDoc = BasicOpenedDoc<DocumentModel>;

// Objects as canonical PDF text through the writer (a stream as its
// dictionary and "stream:" with its decoded bytes in hex).
std::string objectText(PdfDocument* doc, int num, int gen = 0);
std::string valueText(const PdfObject* value);

}  // namespace vex
