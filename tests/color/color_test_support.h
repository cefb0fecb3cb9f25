// Helpers of the colour tests: documents made from PDF object text (numbered
// object bodies, streams with their data, found by the repair scan), direct
// values parsed from text, and colour spaces and colours made from them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "base/io_stream.h"
#include "base/pdf_value.h"
#include "color/color_space.h"
#include "document/document_model.h"
#include "document/file/pdf_document.h"

namespace vex {

class TestDoc {
 public:
  // objects: number -> body ("<< ... >>", "[ ... ]", or a stream made with
  // streamBody).
  explicit TestDoc(const std::map<int, std::string>& objects);
  // A whole file's bytes; its objects found by the repair scan.
  explicit TestDoc(std::string fileBytes);
  PdfDocument* doc() { return &doc_; }

 private:
  std::string bytes_;
  MemoryStream stream_;
  PdfDocument doc_;
};

class PdfPage;
struct EngineContext;

// The first page of a document made from objects (pdfFileText), opened
// through the document model with the engine's services, its content loaded.
struct OpenedPage {
  std::string bytes;
  MemoryStream stream;
  DocumentModel model;
  PdfPage* page = nullptr;

  OpenedPage(const EngineContext* engine, const std::map<int, std::string>& objects);
  ~OpenedPage();
};

// A whole file: header, the objects, a cross-reference table and a trailer
// whose Root is object 1.
std::string pdfFileText(const std::map<int, std::string>& objects);

// "<<dict /Length n>>\nstream\n" data "\nendstream".
std::string streamBody(const std::string& dictEntries, const std::string& data);

// A direct value (references allowed) parsed from PDF text.
PdfValue parseValue(const std::string& text);

// The colour space of a value given as PDF text, or null.
std::unique_ptr<ColorSpace> makeSpace(const std::string& text, PdfDocument* doc = nullptr);

// A colour of up to four components.
ColorValue colour(int32_t a, int32_t b = 0, int32_t c = 0, int32_t d = 0);

// toBgra's bytes as the word 0xAARRGGBB (a space that writes nothing gives 0).
uint32_t bgraOf(const ColorSpace& space, const ColorValue& colour);

}  // namespace vex
