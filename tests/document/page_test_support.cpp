/*
 * Writes a loaded document out as a complete new PDF and reads page identities back, either from
 * qpdf's page list or from an integer in the page dictionary. The rewrite walks the object table
 * once, noting where each object lands, then builds a classic cross-reference table and trailer
 * from those offsets. Without qpdf the page list is empty, so a caller must check for the tool to
 * tell that from a file with no pages.
 */
#include "page_test_support.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "base/io_stream.h"
#include "base/object_writer.h"
#include "document/pdf_document.h"
#include "document/pdf_page.h"
#include "test_support.h"

namespace pagetest {

namespace {

// Object and cross-reference streams are dropped from a rewrite: their members are written as
// plain objects, and a new table takes over the lookup.
bool isStructureStream(const PdfObject& v) {
  if (v.kind != KIND_STREAM) return false;
  const PdfObject* t = dictFind(&v.stream->dict, "Type");
  return t != nullptr && t->kind == KIND_NAME && (!std::strcmp(t->name, "ObjStm") || !std::strcmp(t->name, "XRef"));
}

bool put(IoStream* out, const std::string& s) {
  return out->write(s.data(), static_cast<int64_t>(s.size())) == static_cast<int64_t>(s.size());
}

}  // namespace

bool saveFullRewrite(PdfDocument* doc, const std::string& path) {
  doc->loadAllPending();
  FileStream out;
  if (out.open(path.c_str(), 4) != 0) return false;
  bool ok = put(&out, "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  const int64_t count = doc->xrefCount;
  // An offset of -1 marks a number with no object written, which the table loop turns into a free
  // row.
  std::vector<int64_t> offsets(static_cast<size_t>(count > 0 ? count : 1), -1);
  std::vector<int32_t> gens(offsets.size(), 0);
  for (int64_t i = 1; i < count; ++i) {
    if (doc->xref[i].type == XREF_UNKNOWN) continue;
    // Compressed objects have generation 0 by the PDF format, so their second field is not taken
    // as one.
    const int32_t gen = doc->xref[i].type == XREF_COMPRESSED ? 0 : (doc->xref[i].second < 0 ? 0 : doc->xref[i].second);
    PdfObject v;
    doc->getIndirectObject(&v, static_cast<int32_t>(i), gen);
    if (v.kind != KIND_NULL && !isStructureStream(v)) {
      offsets[i] = out.tell();
      gens[i] = gen;
      WriteContext ctx = {static_cast<int32_t>(i), gen, 1, nullptr};
      // The write stands left of && so that the remaining objects are still written after a
      // failure.
      ok = writeObject(&v, &out, &ctx) && ok;
    }
    clearValue(&v);
  }
  const int64_t xrefAt = out.tell();
  std::ostringstream x;
  x << "xref\n0 " << count << "\n0000000000 65535 f\r\n";
  char line[32];
  for (int64_t i = 1; i < count; ++i) {
    // Both row forms come to the 20 bytes the format demands, CR LF included.
    if (offsets[i] >= 0)
      std::snprintf(line, sizeof line, "%010lld %05d n\r\n", static_cast<long long>(offsets[i]), gens[i]);
    else
      std::snprintf(line, sizeof line, "0000000000 65535 f\r\n");
    x << line;
  }
  x << "trailer\n<</Size " << count << "/Root " << doc->root.objNum << " " << doc->root.gen << " R>>\nstartxref\n"
    << xrefAt << "\n%%EOF\n";
  ok = put(&out, x.str()) && ok;
  out.close();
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
