// Fuzz target over annotations leaving a document: the input is a PDF file,
// and every annotation of its first pages is written as its XFDF element
// (inside the document frame, as `vexdoc xfdf` writes it) and as export data
// (Page.exportAnnot); the first few exports are imported onto the same page
// and the imported annotation exported again. The update is saved, reopened
// and read back. (annot_import fuzzes the import side with made-up data.)
#include <cstddef>
#include <cstdint>

#include "annots/xfdf_writer.h"
#include "api/page_annot_transfer_api.h"

#include "api_fuzz.h"

using namespace vex;

namespace {

constexpr int32_t kMaxImports = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzDoc doc;
  if (!doc.open(data, size)) return 0;
  DocHandle* h = doc.handle;
  GrowableMemoryStream xfdf;
  if (writeXfdfStart(&xfdf) != Status::ok) return 0;
  fuzz::forEachPage(h, [&](PdfPage* page, int32_t index) {
    const int32_t count = page->annotCount;
    int32_t imports = 0;
    for (int32_t i = 0; i < count && i < fuzz::kMaxAnnots; ++i) {
      PdfAnnot* a = fuzz::annotAt(page, i);
      if (a == nullptr) continue;
      (void)writeAnnotXfdf(a, index, &xfdf);
      GrowableMemoryStream out;
      if (apiExportAnnot(h, page, a, &out) == 0 || imports >= kMaxImports) continue;
      ++imports;
      const FixedRect rect = {10 * FIXED26_ONE, 20 * FIXED26_ONE, 110 * FIXED26_ONE, 70 * FIXED26_ONE};
      MemoryStream in(out.data, out.end);
      if (apiImportAnnot(h, page, &in, rect) == 0) continue;
      PdfAnnot* made = fuzz::annotAt(page, page->annotCount - 1);
      GrowableMemoryStream again;
      if (made != nullptr) {
        (void)apiExportAnnot(h, page, made, &again);
        (void)writeAnnotXfdf(made, index, &xfdf);
      }
    }
  });
  (void)writeXfdfEnd(&xfdf);
  if (doc.save()) fuzz::reopen(doc.file.data, doc.file.end);
  return 0;
}
