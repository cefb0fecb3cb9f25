// Changing the page tree: inserting, removing and creating pages, with the
// Kids, Count and Parent entries written back as changed objects.
#include "base/pdf_value.h"
#include "base/mem.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "document/pages/page_tree.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"

namespace vex {

void PageTreeNode::writeKidsAndCount() {
  if (objNum == 0) return;
  PdfValue v;
  doc->getIndirectObject(v.get(), objNum, gen);
  if (v->kind == KIND_DICT && dictSetArray(v->dict, "Kids", &kids) && dictSetInt(v->dict, "Count", pageCount))
    storeObjectMove(doc, objNum, gen, v.get());
}

void PageTreeNode::addToCount(int32_t delta) {
  pageCount += delta;
  if (objNum == 0 || doc == nullptr) return;
  PdfValue v;
  doc->getIndirectObject(v.get(), objNum, gen);
  if (v->kind == KIND_DICT && dictSetInt(v->dict, "Count", pageCount)) storeObjectMove(doc, objNum, gen, v.get());
}

// A node whose count was never taken (no Count, not walked yet) must be
// counted before it is adjusted by one, or the adjusted count would drop
// its other pages; done for the node and its ancestors before the change.
static void countPath(PageTreeNode* node) {
  for (PageTreeNode* a = node; a != nullptr; a = a->parent) a->countPagesLocked();
}

// Makes room for one more kid item at position (the loaded kid count is not
// changed); false when the array cannot grow.
static bool growItems(PageTreeItem*** items, int32_t count, int32_t position) {
  void* grown = memRealloc(*items, static_cast<size_t>(count + 1) * sizeof(PageTreeItem*));
  if (grown == nullptr) return false;
  PageTreeItem** a = static_cast<PageTreeItem**>(grown);
  for (int32_t i = count; i > position; --i) a[i] = a[i - 1];
  a[position] = nullptr;
  *items = a;
  return true;
}

void PageTreeNode::insertKidLocked(int32_t position, PageTreeItem* item) {
  if (doc == nullptr || item == nullptr) return;
  loadKidsLocked();
  countPath(this);
  const int32_t n = loadedKidCount.load(std::memory_order_relaxed);
  if (position < 0) position = 0;
  if (position > n) position = n;
  PdfValue ref;
  setRefValue(ref.get(), item->objNum, item->gen);
  // The Kids copy and the item array must stay in step: both grow or neither.
  if (!growItems(&kidItems, n, position)) return;
  if (!arrayInsertAt(&kids, position, ref.get())) {
    for (int32_t i = position; i < n; ++i) kidItems[i] = kidItems[i + 1];
    return;
  }
  kidItems[position] = item;
  loadedKidCount.store(n + 1, std::memory_order_release);
  pageCount += 1;
  if (item->kind == PAGE_ITEM_PAGE) static_cast<PdfPage*>(item)->setParent(this);
  writeKidsAndCount();
  for (PageTreeNode* a = parent; a != nullptr; a = a->parent) a->addToCount(1);
}

void PageTreeNode::insertKid(std::mutex* mutex, int32_t position, PageTreeItem* item) {
  MutexHold hold(mutex);
  insertKidLocked(position, item);
}

bool PageTreeNode::removeKidLocked(PageTreeItem* item) {
  if (doc == nullptr) return false;
  loadKidsLocked();
  countPath(this);
  const int32_t n = loadedKidCount.load(std::memory_order_relaxed);
  int32_t at = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (kidItems[i] == item) {
      at = i;
      break;
    }
  }
  if (at < 0) return false;
  arrayRemoveAt(&kids, at);
  for (int32_t i = at; i + 1 < n; ++i) kidItems[i] = kidItems[i + 1];
  kidItems[n - 1] = nullptr;
  loadedKidCount.store(n - 1, std::memory_order_release);
  pageCount -= 1;
  writeKidsAndCount();
  for (PageTreeNode* a = parent; a != nullptr; a = a->parent) a->addToCount(-1);
  return true;
}

void PageTreeNode::removeKid(std::mutex* mutex, PageTreeItem* item) {
  MutexHold hold(mutex);
  removeKidLocked(item);
}

PdfPage* PageTreeNode::newPageLocked(int32_t position, float width, float height) {
  if (doc == nullptr) return nullptr;
  loadKidsLocked();
  countPath(this);
  PdfValue value;
  PdfDict* d = setDictValue(value.get());
  PdfValue res;
  setDictValue(res.get());
  const FixedRect box = {0, 0, fixedFromFloat(width), fixedFromFloat(height)};
  const bool built = d != nullptr && res->kind == KIND_DICT && dictSetName(d, "Type", "Page") &&
                     dictSetRef(d, "Parent", objNum, gen) && dictSet(d, "Resources", res.get()) &&
                     dictSetRect(d, "MediaBox", &box);
  res.reset();
  const int32_t num = built ? doc->takeNewObjectNumber() : 0;
  if (num <= 0 || !storeObjectMove(doc, num, 0, value.get())) {
    return nullptr;
  }
  const int32_t n = loadedKidCount.load(std::memory_order_relaxed);
  if (position < 0) position = 0;
  if (position > n) position = n;
  PdfValue ref;
  setRefValue(ref.get(), num, 0);
  if (!growItems(&kidItems, n, position)) return nullptr;
  if (!arrayInsertAt(&kids, position, ref.get())) {
    for (int32_t i = position; i < n; ++i) kidItems[i] = kidItems[i + 1];
    return nullptr;
  }
  PdfPage* page = new PdfPage();
  page->objNum = num;
  page->gen = 0;
  inheritInto(page);
  page->load(doc, form, ref.get());
  kidItems[position] = page;
  loadedKidCount.store(n + 1, std::memory_order_release);
  pageCount += 1;
  writeKidsAndCount();
  for (PageTreeNode* a = parent; a != nullptr; a = a->parent) a->addToCount(1);
  return page;
}

PdfPage* PageTreeNode::newPage(std::mutex* mutex, int32_t position, float width, float height) {
  MutexHold hold(mutex);
  return newPageLocked(position, width, height);
}

}  // namespace vex
