// Test helpers over real PDF files: the content-stream fixtures, compiling a
// page's /Contents through the document's stream readers, and running a
// command-line oracle.
#pragma once

#include <string>
#include <vector>

#include "render/content/compiled_content.h"

namespace vex {

class DocumentFile;
class PdfPage;

namespace rendertest {

// tests/fixtures/render/content/*.pdf, sorted.
std::vector<std::string> contentFixtures();

// Compiles the page's /Contents (a stream or an array of streams); the
// parse result, or -100 when the page has no readable contents.
int32_t compilePageContents(DocumentFile* file, PdfPage* page, CompiledContent* content);

// True when /usr/bin/python3 can import pikepdf.
bool havePikepdf();

}  // namespace rendertest

}  // namespace vex
