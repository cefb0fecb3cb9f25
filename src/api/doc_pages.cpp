// The document's page operations: lookups, reference counts, moving,
// creating and removing pages, and the page-size cache readers. Every walk
// of the tree runs under the document mutex; the cache mutex is only taken
// after it (or alone).
#include <cfloat>

#include "api/doc_handle.h"
#include "base/mem.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"
#include "document/services/annot_services.h"

namespace vex {

PdfPage* DocHandle::getPage(int32_t index) {
  MutexHold hold(&mutex);
  PdfPage* page = pageTree.getPageLocked(&index);
  if (page != nullptr) page->refCount++;
  return page;
}

PdfPage* DocHandle::getFirstPage() {
  MutexHold hold(&mutex);
  PdfPage* page = pageTree.findFirstPage();
  if (page != nullptr) {
    page->outsideTree = true;
    pagesOutsideTree++;
  }
  return page;
}

void DocHandle::releasePage(PdfPage* page) {
  if (page == nullptr) return;
  MutexHold hold(&mutex);
  if (page->outsideTree && page->refCount <= 1) pagesOutsideTree--;  // its last holder
  page->release();
}

int32_t DocHandle::movePage(int32_t from, int32_t to) {
  MutexHold hold(&mutex);
  const int32_t count = pageTree.countPagesLocked();
  // The page moved must exist; only the destination is clamped (count: the end).
  if (from < 0 || from >= count) return 0;
  if (to > count) to = count;
  if (to < 0) to = 0;
  if (to == from || to == from + 1) return 1;
  int32_t at = from;
  PdfPage* page = pageTree.getPageLocked(&at);
  if (page == nullptr || page->parent == nullptr) return 0;
  // Under its new parent the page would lose what it inherited from the old
  // one: its own dictionary gets it first (stored by the re-parenting).
  page->pushInheritedAttributes();
  if (!page->parent->removeKidLocked(page)) return 0;
  pageSizes.remove(from);
  if (to > from) to -= 1;
  int32_t position = to;
  PageTreeNode* node = pageTree.findInsertPositionLocked(&position);
  if (node == nullptr) node = &pageTree;
  node->insertKidLocked(position, page);
  const FixedRect box = page->displayedBox();
  pageSizes.insert(to, fixedWrapSub(box.x1, box.x0), fixedWrapSub(box.y1, box.y0));
  return 1;
}

PdfPage* DocHandle::newPage(int32_t index, float width, float height) {
  // A page needs a finite, positive size (NaN fails both tests) that reads
  // back as written.
  if (!(width > 0.0f && width <= FLT_MAX) || !(height > 0.0f && height <= FLT_MAX)) return nullptr;
  if (!pageLengthFits(fixedFromFloat(width)) || !pageLengthFits(fixedFromFloat(height))) return nullptr;
  MutexHold hold(&mutex);
  const int32_t count = pageTree.countPagesLocked();
  if (index > count) index = count;
  if (index < 0) index = 0;
  int32_t position = index;
  PageTreeNode* node = pageTree.findInsertPositionLocked(&position);
  if (node == nullptr) node = &pageTree;
  PdfPage* page = node->newPageLocked(position, width, height);
  if (page == nullptr) return nullptr;
  page->refCount++;
  pageSizes.insert(index, fixedFromFloat(width), fixedFromFloat(height));
  return page;
}

int32_t DocHandle::removePage(int32_t index) {
  // Annotation reads through handles hold this lock; it is taken before the
  // document mutex, as every path that may free annotations takes it.
  std::lock_guard<std::recursive_mutex> annots(annotsLock);
  MutexHold hold(&mutex);
  int32_t at = index;
  PdfPage* page = pageTree.getPageLocked(&at);
  if (page == nullptr || page->parent == nullptr) return 0;
  if (!page->parent->removeKidLocked(page)) return 0;
  pageSizes.remove(index);
  page->parent = nullptr;
  page->removed.store(true, std::memory_order_release);
  if (page->refCount > 1) {  // a holder keeps it past the tree's release
    page->outsideTree = true;
    pagesOutsideTree++;
  }
  page->release();  // the tree's reference
  return 1;
}

int32_t DocHandle::getPageCount() {
  int32_t known;
  {
    MutexHold cache(&pageSizes.mutex);
    known = pageSizes.count;
  }
  if (known != 0) return known;
  const int32_t n = pageTree.countPages(&mutex);
  if (n <= 0) return n < 0 ? 0 : n;
  PageSizeRecord* records = static_cast<PageSizeRecord*>(memCalloc(static_cast<size_t>(n), sizeof(PageSizeRecord)));
  MutexHold cache(&pageSizes.mutex);
  if (pageSizes.count != 0) {  // built meanwhile by another thread
    memFree(records);
    return pageSizes.count;
  }
  pageSizes.count = n;
  pageSizes.records = records;
  return n;
}

int32_t DocHandle::getCachedPageSize(int32_t index, int32_t* width, int32_t* height) {
  return pageSizes.get(index, width, height);
}

int32_t DocHandle::fillPageSizes(int32_t* maxWidth, int32_t* maxHeight) {
  const int32_t n = getPageCount();
  *maxWidth = 0;
  *maxHeight = 0;
  if (n <= 0) return 0;
  // A new array filled under the document mutex, installed under the cache
  // mutex: readers of sizes never wait for the walk.
  PageSizeRecord* records = static_cast<PageSizeRecord*>(memCalloc(static_cast<size_t>(n), sizeof(PageSizeRecord)));
  if (records == nullptr) return 0;
  int32_t w = 0, h = 0;
  PageSizeRecord* end;
  {
    MutexHold hold(&mutex);
    end = pageTree.collectPageSizesLocked(records, records + n, &w, &h);
    MutexHold cache(&pageSizes.mutex);
    memFree(pageSizes.records);
    pageSizes.records = records;
    pageSizes.count = n;
    pageSizes.maxWidth = w;
    pageSizes.maxHeight = h;
  }
  *maxWidth = w;
  *maxHeight = h;
  return static_cast<int32_t>(end - records);
}

int32_t DocHandle::getPageRef(int32_t index, int32_t* objNum, int32_t* gen) {
  MutexHold hold(&mutex);
  PdfPage* page = pageTree.getPageLocked(&index);
  *objNum = page != nullptr ? page->objNum : 0;
  *gen = page != nullptr ? page->gen : 0;
  return page != nullptr ? 1 : 0;
}

int32_t DocHandle::reloadPage(PdfPage* page, bool callerHolds) {
  MutexHold hold(&mutex);
  if (page == nullptr || page->removed.load(std::memory_order_relaxed)) return 0;
  // The tree's own reference and the caller's.
  if (page->refCount > (callerHolds ? 2 : 1)) return 0;
  // Where the page stands now: moves and removals since the caller found it
  // changed its index.
  const int32_t count = pageTree.countPagesLocked();
  int32_t index = -1;
  for (int32_t i = 0; i < count && index < 0; ++i) {
    int32_t at = i;
    if (pageTree.getPageLocked(&at) == page) index = i;
  }
  if (index < 0) return 0;
  page->reload();
  int32_t w, h;
  measurePageSize(page, &w, &h);
  pageSizes.refresh(index, w, h);
  pageSizes.resetMaximum();
  return 1;
}

void DocHandle::reloadAnnot(PdfAnnotBase* annot) {
  if (annot == nullptr) return;
  MutexHold hold(&mutex);
  annot->reload();
}

}  // namespace vex
