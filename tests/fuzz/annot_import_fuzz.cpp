// Fuzz target over annotation import: the input is taken as export data (the
// bytes Page.importAnnot receives) and imported onto both pages of a small
// document opened from memory (one upright, one rotated by 90); each
// annotation made is exported again and that text imported once more, so
// that what the import keeps also goes through the writer and the parser.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "annots/pdf_annot.h"
#include "api/document_file.h"
#include "api/page_annot_transfer_api.h"
#include "base/io_stream.h"
#include "document/pages/pdf_page.h"

#include "api_fuzz.h"

using namespace vex;

namespace {

// Two 200 x 200 pages, the second rotated, each with one Square.
std::string basePdf() {
  const char* objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [5 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Rotate 90 /Annots [6 0 R] >>",
      "<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] /C [1 0 0] /NM (a) >>",
      "<< /Type /Annot /Subtype /Square /Rect [60 60 90 90] /C [0 0 1] /BS << /W 2 >> >>",
  };
  std::string out = "%PDF-1.4\n";
  std::string xref = "xref\n0 7\n0000000000 65535 f \n";
  for (int i = 0; i < 6; ++i) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", out.size());
    xref += line;
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t start = out.size();
  out += xref + "trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
  return out;
}

// Exports every annotation of the page from index `from` on and imports
// the text again.
void roundTrip(DocHandle* h, PdfPage* page, int32_t from, const FixedRect& rect) {
  const int32_t count = page->annotCount;
  for (int32_t i = from; i < count && i < from + 4; ++i) {
    auto* annot = static_cast<PdfAnnot*>(page->annots[i]);
    GrowableMemoryStream out;
    if (annot == nullptr || apiExportAnnot(h, page, annot, &out) == 0) continue;
    MemoryStream again(out.data, out.end);
    (void)apiImportAnnot(h, page, &again, rect);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string base = basePdf();
  MemoryStream file(const_cast<char*>(base.data()), static_cast<int64_t>(base.size()));
  DocumentFile doc;
  if (doc.open(&file, nullptr, &fuzz::engine()) != OPEN_CODE_OK) return 0;
  DocHandle* h = doc.handle;
  const FixedRect rect = {20 * FIXED26_ONE, 30 * FIXED26_ONE, 120 * FIXED26_ONE, 90 * FIXED26_ONE};
  for (int32_t index = 0; index < 2; ++index) {
    PdfPage* page = h->getPage(index);
    if (page == nullptr) continue;
    if (page->loadContent(nullptr)) {
      const int32_t before = page->annotCount;
      // The stream reads the input's bytes only: no terminator is added.
      MemoryStream in(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
      (void)apiImportAnnot(h, page, &in, rect);
      roundTrip(h, page, before, rect);
      page->unloadContent();
    }
    h->releasePage(page);
  }
  return 0;
}
