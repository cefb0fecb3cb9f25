// Test helpers over real PDF files: the content-stream fixtures, compiling a
// page's /Contents through the document's stream readers, and running a
// command-line oracle.
#pragma once

#include <string>
#include <vector>

#include "base/io_stream.h"
#include "document/document_model.h"
#include "render/content/compiled_content.h"

namespace vex {

class PdfPage;

namespace rendertest {

// A fixture opened with the document model's own open sequence (read-only),
// and its pages with one reference held while a test uses them.
class FixtureFile {
 public:
  ~FixtureFile() { delete model; }
  // OPEN_OK when the model is ready.
  int open(const char* path, const EngineContext* engine = nullptr);
  PdfDocument* doc() { return model != nullptr ? &model->core : nullptr; }
  int32_t pageCount() { return model != nullptr ? model->pageTree.pageCount : 0; }
  PdfPage* takePage(int32_t index);
  void dropPage(PdfPage* page);

  DocumentModel* model = nullptr;

 private:
  FileStream file_;
};

// Installs what drawing pages needs in an engine: the content interpreter
// and the colour services.
void installDrawing(EngineContext* engine);

// Installs what drawing text pages needs: the global font registry, the
// content interpreter, the colour services, the font classes and the standard-font outlines of
// the folder stdFontDir.
void installTextDrawing(EngineContext* engine, const char* stdFontDir);

// tests/fixtures/render/content/*.pdf, sorted.
std::vector<std::string> contentFixtures();

// Compiles the page's /Contents (a stream or an array of streams); the
// parse result, or -100 when the page has no readable contents.
int32_t compilePageContents(FixtureFile* file, PdfPage* page, CompiledContent* content);

// True when /usr/bin/python3 can import pikepdf.
bool havePikepdf();

}  // namespace rendertest

}  // namespace vex
