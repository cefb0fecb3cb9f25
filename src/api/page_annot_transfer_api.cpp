#include "api/page_annot_transfer_api.h"

#include "annots/pdf_annot.h"
#include "api/annot_numbers.h"
#include "api/doc_handle.h"
#include "base/io_stream.h"
#include "base/mem_block.h"
#include "base/object_writer.h"
#include "base/pdf_value.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_import.h"
#include "editing/page_annots.h"

namespace vex {

namespace {

std::mutex* mutexOf(DocHandle* doc) { return doc != nullptr ? &doc->mutex : nullptr; }

// Export data larger than this is no annotation's.
constexpr int64_t kMaxImportBytes = int64_t{1} << 30;

// The page's annotation count as the insertion sees it: the list of an open
// page, else the Annots array.
int32_t annotCountForInsert(PdfPage* page) {
  if (pageIsOpen(page)) return page->annots.size();
  PdfValue annots;
  ObjectRef indirect{0, 0};
  if (!loadPageAnnots(page, annots.get(), &indirect) || annots->kind != KIND_ARRAY) return 0;
  return annots->array->count;
}

}  // namespace

int32_t apiExportAnnot(DocHandle* doc, PdfPage* page, PdfAnnot* annot, GrowableMemoryStream* out) {
  if (annot == nullptr || out == nullptr) return 0;
  PdfDict dict;
  bool filled;
  {
    MutexHold hold(mutexOf(doc));
    filled = exportPageAnnot(page, annot, &dict);
  }
  if (!filled) return 0;
  const WriteContext ctx = {0, 0, 0, nullptr};
  if (!writeDictionary(&dict, out, &ctx) || out->end == 0) return 0;
  return 1;
}

int32_t apiImportAnnot(DocHandle* doc, PdfPage* page, IoStream* data, const FixedRect& rect) {
  if (page == nullptr || data == nullptr || !apiAnnotRectOk(rect)) return 0;
  const int64_t size = data->getSize();
  // Export data is one whole dictionary, checked in memory before it is
  // parsed: a dictionary cannot be shorter than "<<>>".
  if (size < 4 || size > kMaxImportBytes || data->seek(0, 0) == 0) return 0;
  MemBlock<uint8_t> bytes;
  if (!bytes.allocate(static_cast<size_t>(size)) || data->read(bytes.get(), size) != size) return 0;
  PdfDict dict;
  if (!parseAnnotData(bytes.get(), size, &dict)) return 0;
  bytes.reset();
  MutexHold hold(mutexOf(doc));
  const ObjectRef made = importAnnot(page, &dict, rect);
  return made.objNum > 0 ? 1 : 0;
}

int32_t apiAddAnnot(DocHandle* doc, PdfPage* page, int32_t objNum, int32_t gen) {
  if (page == nullptr) return 0;
  MutexHold hold(mutexOf(doc));
  return insertAnnot(page, ObjectRef{objNum, gen}, annotCountForInsert(page)) ? 1 : 0;
}

int32_t apiAddAnnot2(DocHandle* doc, PdfPage* page, int32_t objNum, int32_t gen, int32_t index) {
  if (page == nullptr) return 0;
  MutexHold hold(mutexOf(doc));
  return insertAnnot(page, ObjectRef{objNum, gen}, index) ? 1 : 0;
}

}  // namespace vex
