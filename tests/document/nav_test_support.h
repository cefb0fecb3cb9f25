// Helpers of the navigation tests: small documents built from object
// bodies, UTF-16 literals, and readers of qpdf's and pdfinfo's output.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_string.h"
#include "pdf_builder.h"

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

namespace navtest {

// A document over built objects (with a catalog at 1 when none is given
// and pages pages from number 10 under a Pages node at 2), opened as a
// document model or as a class deriving from it.
template <typename Model>
struct BasicBuiltDoc {
  explicit BasicBuiltDoc(std::map<int, std::string> objects, int pages = 2, const EngineContext* engine = nullptr) {
    if (objects.count(1) == 0) objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    addPages(&objects, 2, 10, pages);
    data = buildFile(objects);
    opened = std::make_unique<BasicOpenedDoc<Model>>(data, 1, true, engine);
    h = opened->handle.get();
    doc = opened->doc();
  }
  std::string data;
  std::unique_ptr<BasicOpenedDoc<Model>> opened;
  Model* h;
  PdfDocument* doc;
};
using BuiltModel = BasicBuiltDoc<DocumentModel>;

// pdftotext of one page (from 1); empty when the tool is missing.
std::string pageText(const std::string& path, int page, const std::string& password = "");

}  // namespace navtest

}  // namespace vex
