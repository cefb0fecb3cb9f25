// Helpers of the tests of fonts made for new text: an engine over a
// registry of the given font files, a one-page scratch file opened for
// writing, and text appended to the page through a font's writeText.
#pragma once

#include <string>
#include <vector>

#include "api/document_file.h"
#include "base/io_stream.h"
#include "document/services/services.h"
#include "fonts/registry/global_resources.h"

namespace vex {

class PdfDocument;
class PdfFont;

namespace embedtest {

// A registry of its own over the given files (so that a test may hand it
// a scratch copy), with the font services.
struct Engine {
  GlobalResources registry;
  EngineContext context;
  explicit Engine(const std::vector<std::string>& files);
};

// A one-page file (page object 3, no content yet), written to scratch.
std::string blankFile(const std::string& name);

// The file opened for writing with the engine.
struct OpenFile {
  FileStream file;
  DocumentFile df;
  OpenFile(const std::string& path, Engine* engine);
  DocHandle* h() { return df.handle; }
  PdfDocument* doc();
};

std::u16string u16(const char* utf8);

// Appends a content stream showing text (lines 30 pt apart) in font F1 on
// page object 3; the page's Font resource F1 becomes the font.
void appendText(PdfDocument* doc, PdfFont* font, const std::u16string& text, int y);

}  // namespace embedtest

}  // namespace vex
