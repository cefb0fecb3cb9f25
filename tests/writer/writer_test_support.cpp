/*
 * Builds and edits documents for the writer tests and reads back what was saved. A new document
 * starts with startNewDocument, which ties the PdfDocument to its scratch file. addXObjectPage
 * then relies on the page tree being object 1, and the test saves when its pages are in. Edits
 * stay in the document until that save. The checks by path open the file anew, so a stream still
 * open for writing has to be flushed first.
 */
#include "writer_test_support.h"

#include <cstring>
#include <vector>

#include "base/object_writer.h"
#include "document/create/new_objects.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "test_support.h"

namespace vex {

namespace writertest {

using namespace testsupport;

bool replacePageText(PdfDocument* doc, DocumentModel* model, int32_t index, const std::string& text) {
  PdfPage* target = model->pageTree.getPage(&index, &model->mutex);
  if (target == nullptr) return false;
  const int32_t num = target->objNum, gen = target->gen;
  // The text goes into a PDF string literal as it is, so parentheses and backslashes in it count
  // as PDF syntax.
  std::string content = "BT /F1 18 Tf 40 120 Td (" + text + ") Tj ET\r\n";
  ObjectRef stream = newFlateStream(doc, reinterpret_cast<const uint8_t*>(content.data()),
                                    static_cast<int64_t>(content.size()));
  if (stream.objNum == 0) return false;
  PdfObject page;
  doc->getIndirectObject(&page, num, gen);
  bool ok = page.kind == KIND_DICT && dictSetRef(page.dict, "Contents", stream.objNum, stream.gen);
  // The page is stored under its old number and generation, so references to it from the page tree
  // still hold.
  ok = ok && storeNewObject(doc, {num, gen}, &page);
  clearValue(&page);
  return ok;
}

bool qpdfCheck(const std::string& path, const std::string& password) {
  std::string out;
  std::string cmd = "qpdf --check " + (password.empty() ? "" : "--password=" + shellQuote(password) + " ") +
                    shellQuote(path) + " 2>&1";
  int rc = runCommand(cmd, &out);
  // Both signs are required, since the exit code alone does not show that qpdf reached its final
  // verdict. Its error output is merged into out for the search.
  return rc == 0 && out.find("No syntax or stream encoding errors") != std::string::npos;
}

std::string pdfText(const std::string& path, const std::string& password) {
  std::string out;
  // The lone dash sends the text to standard output, where runCommand collects it; error messages
  // are dropped so they cannot mix with it.
  std::string cmd = "pdftotext " + (password.empty() ? "" : "-upw " + shellQuote(password) + " ") +
                    shellQuote(path) + " - 2>/dev/null";
  if (runCommand(cmd, &out) != 0) return "";
  return out;
}

bool samePrefix(const std::string& original, const std::string& updated) {
  std::vector<uint8_t> a, b;
  // The size test comes before memcmp, which reads as many bytes of the updated file as the
  // original has.
  if (!readFile(original, a) || !readFile(updated, b) || b.size() < a.size()) return false;
  return std::memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string fileText(const std::string& path) {
  std::vector<uint8_t> b;
  if (!readFile(path, b)) return "";
  return std::string(b.begin(), b.end());
}

std::string writtenObject(PdfDocument* doc, int32_t objNum, int32_t gen) {
  PdfObject v;
  doc->getIndirectObject(&v, objNum, gen);
  GrowableMemoryStream out;
  // A stream is written as its dictionary alone, so tests can compare short text without the data.
  if (v.kind == KIND_STREAM) writeDictionary(&v.stream->dict, &out, nullptr);
  else writeObject(&v, &out, nullptr);
  clearValue(&v);
  return std::string(reinterpret_cast<char*>(out.data), out.end);
}

int countEofMarkers(const std::string& path) {
  std::vector<uint8_t> a;
  // -1 keeps an unreadable file apart from one that has no marker.
  if (!readFile(path, a)) return -1;
  std::string s(a.begin(), a.end());
  int n = 0;
  for (size_t at = s.find("%%EOF"); at != std::string::npos; at = s.find("%%EOF", at + 1)) n++;
  return n;
}

}  // namespace writertest

namespace writertest {

NewDoc::NewDoc() : doc(new PdfDocument()) {}
NewDoc::~NewDoc() {
  // reader points at the stream member, which NewDoc owns by value. Detaching it first keeps the
  // document's destructor away from it.
  doc->reader = nullptr;
  delete doc;
}

bool startNewDocument(NewDoc* d, const std::string& name) {
  d->path = scratchDir() + "/" + name;
  if (d->stream.open(d->path.c_str(), 4) != 0) return false;
  // The reader must be set before initNewDocument, which puts the header into the file through it.
  d->doc->reader = &d->stream;
  // Four bytes take in the terminating zero.
  std::memcpy(d->doc->version, "1.7", 4);
  return initNewDocument(d->doc);
}

bool addXObjectPage(NewDoc* d, int32_t objNum, int32_t gen) {
  PdfDocument* doc = d->doc;
  // The matrix enlarges the unit square, in which PDF draws an image, to 200 x 200, the size of
  // the MediaBox below.
  const std::string content = "q 200 0 0 200 0 0 cm /X0 Do Q\r\n";
  ObjectRef c = newRawStream(doc, reinterpret_cast<const uint8_t*>(content.data()),
                             static_cast<int64_t>(content.size()));
  PdfObject page;
  PdfDict* p = setDictValue(&page);
  PdfDict xobjects, resources;
  PdfArray box;
  // The chain stops at the first step that fails, and then no page object is added.
  bool ok = c.objNum != 0 && p != nullptr && dictSetName(p, "Type", "Page") && dictSetRef(p, "Parent", 1, 0) &&
            arrayAppendInt(&box, 0) && arrayAppendInt(&box, 0) && arrayAppendInt(&box, 200) &&
            arrayAppendInt(&box, 200) && dictSetArray(p, "MediaBox", &box) && dictSetRef(&xobjects, "X0", objNum, gen) &&
            dictSetDict(&resources, "XObject", &xobjects) && dictSetDict(p, "Resources", &resources) &&
            dictSetRef(p, "Contents", c.objNum, c.gen);
  ObjectRef pageRef = ok ? addNewObject(doc, &page) : ObjectRef{0, 0};
  clearValue(&page);
  if (pageRef.objNum == 0) return false;
  // The page comes first because Kids needs its number. Kids and Count must change together: the
  // first page turns Count 0 into 1. Object 1 is stored again only if both entries could be
  // updated.
  PdfObject pages;
  doc->getIndirectObject(&pages, 1, 0);
  ok = pages.kind == KIND_DICT;
  if (ok) {
    PdfObject* kids = dictFind(pages.dict, "Kids");
    PdfObject* count = dictFind(pages.dict, "Count");
    ok = kids != nullptr && kids->kind == KIND_ARRAY && count != nullptr &&
         arrayAppendRef(kids->array, pageRef.objNum, pageRef.gen);
    if (ok) setIntValue(count, count->intValue + 1);
    ok = ok && storeNewObject(doc, {1, 0}, &pages);
  }
  clearValue(&pages);
  return ok;
}

}  // namespace writertest

}  // namespace vex
