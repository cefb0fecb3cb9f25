// Helpers of the navigation tests: small documents built from object
// bodies, UTF-16 literals, and readers of qpdf's and pdfinfo's output.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/byte_string.h"

namespace vex {

namespace navtest {

// A classic-table file over the bodies (object number -> text); object 1
// is the Root.
std::string buildFile(const std::map<int, std::string>& objects, const char* version = "1.7");

// Pages objects for n pages as bodies: a Pages node at number pagesNum and
// its pages at first, first + 1, ...
void addPages(std::map<int, std::string>* objects, int pagesNum, int first, int n);

std::vector<uint16_t> u16(const char* utf8);
ByteString bytes(const std::string& s);  // a view, not owned

// The named destinations of pdfinfo -dests: name (UTF-8) -> page from 1.
std::map<std::string, int> pdfinfoDests(const std::string& path);

}  // namespace navtest

class DocHandle;
class PdfDocument;
struct EngineContext;
class SecurityHandler;
struct OpenedDoc;

namespace navtest {

// A scratch copy of a file opened for reading and writing, saved
// incrementally with the writer the document calls for.
class EditableCopy {
 public:
  EditableCopy(const std::string& source, const std::string& name, SecurityHandler* handler = nullptr,
               const EngineContext* engine = nullptr);
  ~EditableCopy();
  bool ok() const { return handle != nullptr; }
  // Saves and closes; true when the writer reported success.
  bool saveAndClose();

  std::string path;
  DocHandle* handle = nullptr;

 private:
  struct Parts;
  Parts* parts;
};

// A document over built objects (with a catalog at 1 when none is given
// and pages pages from number 10 under a Pages node at 2), opened.
struct BuiltDoc {
  explicit BuiltDoc(std::map<int, std::string> objects, int pages = 2, const EngineContext* engine = nullptr);
  ~BuiltDoc();
  std::string data;
  OpenedDoc* opened;
  DocHandle* h;
  PdfDocument* doc;
};

// pdftotext of one page (from 1); empty when the tool is missing.
std::string pageText(const std::string& path, int page, const std::string& password = "");

}  // namespace navtest

}  // namespace vex
