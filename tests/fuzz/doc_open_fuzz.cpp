// Fuzz target over whole documents: the input is a PDF file (header,
// cross-reference tables and streams, repair, object streams, linearized
// files), opened from memory the way the application opens a file. Then the
// pages are counted, measured and loaded, the outline is walked with each
// item's destination and links, the name trees (destinations, embedded
// files, JavaScript) and page labels are read and looked up, and the listed
// objects are loaded. Walks are bounded so that one run stays short.
#include <cstddef>
#include <cstdint>

#include "base/byte_string.h"
#include "base/io_stream.h"
#include "api/document_file.h"
#include "document/file/mutex_hold.h"
#include "document/navigation/outline.h"

using namespace vex;

namespace {

void walkOutline(DocHandle* h, OutlineItem* item, int depth, int* budget) {
  for (; item != nullptr && *budget > 0 && depth < 64; item = item->nextSibling) {
    --*budget;
    Fixed26 position = 0;
    h->getOutlineDest(item, &position);
    ByteString text;
    if (DocHandle::getOutlineURI(item, &text)) clearByteString(&text);
    if (DocHandle::getOutlineFileLink(item, &text)) clearByteString(&text);
    walkOutline(h, item->first, depth + 1, budget);
  }
}

void walkNames(NameTree* tree) {
  const int32_t n = tree->totalCount();
  for (int32_t i = 0; i < n && i < 256; ++i) {
    NameTreeEntry* e = tree->entryAt(i);
    if (e != nullptr) tree->lookup(&e->key);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryStream stream(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
  DocumentFile file;
  if (file.open(&stream) != OPEN_CODE_OK) return 0;
  DocHandle* h = file.handle;

  const int32_t pages = h->getPageCount();
  int32_t maxWidth = 0, maxHeight = 0;
  h->fillPageSizes(&maxWidth, &maxHeight);
  for (int32_t i = 0; i < pages && i < 32; ++i) h->releasePage(h->getPage(i));
  h->releasePage(h->getFirstPage());

  int budget = 512;
  walkOutline(h, h->getOutlineRoot(), 0, &budget);

  {
    MutexHold hold(&h->mutex);
    h->loadNameTrees();
    walkNames(&h->destsTree);
    walkNames(&h->embeddedFiles);
    walkNames(&h->javaScript);
    for (int32_t i = 0; i < 64; ++i) h->pageLabels.find(i);
  }

  int32_t loaded = 0;
  forEachListedObject(file.doc(), [&](int32_t n) {
    if (++loaded > 4096) return;
    PdfObject v;
    file.doc()->getIndirectObject(&v, n, 0);
    clearValue(&v);
  });
  return 0;
}
