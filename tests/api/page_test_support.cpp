/*
 * Gives the page tests a way to save a document through the full writer and to read page order
 * back as plain integers, from qpdf's listing or from a page dictionary.
 */
#include "page_test_support.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "base/io_stream.h"
#include "base/object_writer.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "test_support.h"
#include "writer/full_save.h"
#include "writer/incremental_save.h"

namespace vex {

namespace pagetest {

bool saveFullRewrite(PdfDocument* doc, const std::string& path) {
  FileStream out;
  if (out.open(path.c_str(), 4) != 0) return false;
  PdfDocument copy;
  copy.reader = &out;
  const bool ok = saveFull(doc, &copy, nullptr) == SAVE_DONE;
  // Detaches the stream, which lives on this stack frame, before copy is destroyed, so its
  // destructor never sees that pointer.
  copy.reader = nullptr;
  return ok;
}

std::vector<int32_t> qpdfPageObjects(const std::string& path) {
  std::vector<int32_t> result;
  if (!testsupport::haveTool("qpdf")) return result;
  std::string text;
  testsupport::runCommand("qpdf --show-pages " + testsupport::shellQuote(path) + " 2>/dev/null", &text);
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    int page, num, gen;
    // Only lines that yield all three numbers count: "page 1: 3 0 R" adds 3, and other lines are
    // skipped.
    if (std::sscanf(l.c_str(), "page %d: %d %d R", &page, &num, &gen) == 3) result.push_back(num);
  }
  return result;
}

int32_t pieceIndex(const PdfPage* page) {
  if (page == nullptr) return -1;
  const PdfObject* v = dictFind(&page->dict, "PieceIndex");
  return v != nullptr && v->kind == KIND_INT ? v->intValue : -1;
}

}  // namespace pagetest

}  // namespace vex
