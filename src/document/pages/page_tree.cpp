// Loading and walking the page tree.
#include "document/pages/page_tree.h"

#include <cstring>

#include "base/pdf_value.h"
#include "base/mem.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_marks.h"
#include "document/file/object_store.h"
#include "document/pages/page_size_cache.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"
#include "document/file/value_readers.h"

namespace vex {

namespace {

// Turns the Kids arrays of a PDF into a tree of items on demand and answers page lookups by
// walking it. A node's load reads its dictionary and keeps a copy of Kids; loadKidsLocked later
// makes one slot per entry, handing inherited values down before each kid loads. The counting,
// lookup and size walks create missing kids as they go and share pageCount, where 0 means not
// counted yet. findFirstPage instead works from the Kids copy with temporary nodes and creates no
// kid items. Methods that take a mutex lock it and pass the work to their Locked variant.
inline bool boxNonEmpty(const FixedRect& r) { return r.x0 < r.x1 && r.y0 < r.y1; }

// Holds the document mutex for a scope.

}  // namespace

// The Type name decides first, and Auto is tried only when Type is not a name. A name other than
// Pages makes a page, even beside a Kids entry. Without a name, Kids makes a node and, failing
// that, Contents makes a page; anything else gives 0.
int32_t classifyKid(PdfDocument* doc, const PdfObject* entry) {
  PdfValue v;
  resolveInto(doc, v.get(), entry);
  int32_t kind = 0;
  if (v->kind == KIND_DICT) {
    PdfValue type;
    resolveInto(doc, type.get(), dictFind(v->dict, "Type"));
    if (type->kind != KIND_NAME) resolveInto(doc, type.get(), dictFind(v->dict, "Auto"));
    if (type->kind == KIND_NAME)
      kind = std::strcmp(type->name, "Pages") == 0 ? PAGE_ITEM_NODE : PAGE_ITEM_PAGE;
    else if (dictFind(v->dict, "Kids") != nullptr)
      kind = PAGE_ITEM_NODE;
    else if (dictFind(v->dict, "Contents") != nullptr)
      kind = PAGE_ITEM_PAGE;
  }
  return kind;
}

PageTreeNode::PageTreeNode() : PageTreeItem(PAGE_ITEM_NODE) {
  rectSetEmpty(mediaBox);
  rectSetEmpty(cropBox);
}

PageTreeNode::~PageTreeNode() {
  unload();
  clearArray(&kids);
}

// Takes the larger of the two object counts, so objects added since the file was read raise the
// limit too.
int32_t PageTreeNode::objectLimit() const {
  if (doc == nullptr) return 0;
  const int64_t n = doc->xrefCount > doc->nextObjectNumber ? doc->xrefCount : doc->nextObjectNumber;
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

int32_t PageTreeNode::load(PdfDocument* document, AcroForm* f, const PdfObject* value) {
  doc = document;
  form = f;
  if (value == nullptr || (value->kind != KIND_DICT && value->kind != KIND_REF)) return 0;
  if (value->kind == KIND_REF) {
    objNum = value->objNum;
    gen = value->gen;
  }
  PdfValue v;
  resolveInto(doc, v.get(), value);
  if (v->kind != KIND_DICT) {
    return 0;
  }
  const PdfDict* d = v->dict;
  // Only a root can get here: inheritInto sets parent before a kid is loaded, so a kid without
  // Kids is never swapped for the tree above it.
  if (parent == nullptr && dictFind(d, "Kids") == nullptr && classifyKid(doc, value) == PAGE_ITEM_PAGE) {
    return loadPageAsRoot(value, d);
  }
  const PdfObject* e;
  if ((e = dictFind(d, "MediaBox")) != nullptr) readRectArray(doc, &mediaBox, e);
  if ((e = dictFind(d, "CropBox")) != nullptr) readRectArray(doc, &cropBox, e);
  if ((e = dictFind(d, "Rotate")) != nullptr) rotate = readIntValue(doc, e);
  if ((e = dictFind(d, "Count")) != nullptr) {
    // A Count that no file of this size can hold (or a negative one) would
    // drive allocations and skips: count the kids instead.
    const int32_t c = readIntValue(doc, e);
    // With a limit of 500, a Count of 90000 is stored as 0, and countPagesLocked then walks the
    // kids.
    pageCount = c < 0 || c > objectLimit() ? 0 : c;
  }
  // Own resources replace the inherited pointer, and ownResources tells unload that this node must
  // delete them.
  if ((e = dictFind(d, "Resources")) != nullptr) {
    PdfResources* own = new PdfResources();
    own->bind(doc, e);
    resources = own;
    ownResources = 1;
  }
  int32_t result = 0;
  if ((e = dictFind(d, "Kids")) != nullptr) {
    PdfValue k;
    resolveInto(doc, k.get(), e);
    clearArray(&kids);
    if (k->kind == KIND_ARRAY) copyArray(&kids, k->array);
    // A single kid written without the brackets of an array.
    else if (k->kind == KIND_DICT) arrayAppend(&kids, e);
    k.reset();
    result = 1;
  }
  return result;
}

int32_t PageTreeNode::loadPageAsRoot(const PdfObject* value, const PdfDict* page) {
  // The topmost Pages node above the page, as its Parent entries name them.
  int32_t topNum = 0, topGen = 0;
  const PdfObject* up = dictFind(page, "Parent");
  PdfValue node;
  // If page 7 names 3 as Parent, 3 names 1 and 1 names none, topNum ends as 1. The step limit ends
  // a Parent chain that loops.
  for (int32_t steps = 0; up != nullptr && up->kind == KIND_REF && steps < kMaxDepth; ++steps) {
    if (classifyKid(doc, up) != PAGE_ITEM_NODE) break;
    topNum = up->objNum;
    topGen = up->gen;
    // up lives inside node's dictionary from the second step on: resolve a
    // copy of the reference, as resolving overwrites (frees) what it reads.
    PdfObject parentRef;
    setRefValue(&parentRef, topNum, topGen);
    resolveInto(doc, node.get(), &parentRef);
    up = node->kind == KIND_DICT ? dictFind(node->dict, "Parent") : nullptr;
  }
  node.reset();
  if (topNum > 0 && topNum != objNum) {
    PdfObject top;
    setRefValue(&top, topNum, topGen);
    objNum = topNum;
    gen = topGen;
    // The top was classified as a node, so this second load does not come back to loadPageAsRoot.
    return load(doc, form, &top);
  }
  // No tree above it: a node of its own (with no dictionary to write back)
  // holds the page as its only kid.
  objNum = 0;
  gen = 0;
  clearArray(&kids);
  return arrayAppend(&kids, value) ? 1 : 0;
}

void PageTreeNode::unload() {
  const int32_t n = loadedKidCount.load(std::memory_order_acquire);
  if (kidItems != nullptr) {
    // Kid items go before the resources, since they may still point to the ones this node owns.
    for (int32_t i = n - 1; i >= 0; --i) delete kidItems[i];
    memFree(kidItems);
    kidItems = nullptr;
  }
  if (ownResources) delete resources;
  if (ownResources) resources = nullptr;
  ownResources = 0;
  loadedKidCount.store(0, std::memory_order_release);
  pageCount = 0;
}

// Starts with the node itself and compares object numbers only, not generations. Nodes made from
// direct dictionaries have number 0.
bool PageTreeNode::onPath(int32_t refNum) const {
  for (const PageTreeNode* n = this; n != nullptr; n = n->parent)
    if (n->objNum == refNum) return true;
  return false;
}

// Must run before the child's load, whose own entries then overwrite these values. Resources are
// only lent: ownResources 0 keeps the child from deleting them, so this node must outlive the
// child's use of them.
void PageTreeNode::inheritInto(PageTreeNode* child) const {
  child->parent = const_cast<PageTreeNode*>(this);
  child->depth = depth + 1;
  child->mediaBox = mediaBox;
  child->cropBox = cropBox;
  child->resources = resources;
  child->ownResources = 0;
  child->rotate = rotate;
}

void PageTreeNode::inheritInto(PdfPage* page) const {
  page->parent = const_cast<PageTreeNode*>(this);
  // An empty box is not handed down, so the page keeps the box it already has.
  if (boxNonEmpty(mediaBox)) page->mediaBox = mediaBox;
  if (boxNonEmpty(cropBox)) page->cropBox = cropBox;
  page->rotate = rotate;
  page->resources = resources;
  page->resourcesInherited = resources != nullptr ? 1 : 0;
}

void PageTreeNode::loadKidsLocked() {
  if (loadedKidCount.load(std::memory_order_acquire) != 0) return;
  const int32_t n = kids.count;
  if (n <= 0 || doc == nullptr) return;
  PageTreeItem** items = static_cast<PageTreeItem**>(memCalloc(static_cast<size_t>(n), sizeof(PageTreeItem*)));
  if (items == nullptr) return;
  // A tree holds about one item per object; past twice that (shared
  // subtrees repeated over and over) further kids stay null.
  PageTreeNode* root = this;
  while (root->parent != nullptr) root = root->parent;
  const int64_t budget = 2 * static_cast<int64_t>(objectLimit()) + 1024;
  // With a limit of 100 the budget is 1224: after 1200 items, a node with 30 kids gets 30 null
  // slots. The array is still published at full length, so that slot i keeps matching entry i of
  // kids.
  const bool withinBudget = root->itemsCreated + n <= budget;
  if (withinBudget) root->itemsCreated += n;
  for (int32_t i = 0; i < n && withinBudget; ++i) {
    const PdfObject* entry = &kids.items[i];
    // A kid repeating a reference of its own path would make every walk
    // endless: it becomes a null kid.
    if (entry->kind == KIND_REF && onPath(entry->objNum)) continue;
    const int32_t kind = classifyKid(doc, entry);
    if (kind == PAGE_ITEM_NODE) {
      if (depth + 1 > kMaxDepth) continue;
      PageTreeNode* child = new PageTreeNode();
      if (entry->kind == KIND_REF) {
        child->objNum = entry->objNum;
        child->gen = entry->gen;
      }
      inheritInto(child);
      child->load(doc, form, entry);
      items[i] = child;
    } else if (kind == PAGE_ITEM_PAGE) {
      PdfPage* page = new PdfPage();
      if (entry->kind == KIND_REF) {
        page->objNum = entry->objNum;
        page->gen = entry->gen;
      }
      inheritInto(page);
      page->load(doc, form, entry);
      items[i] = page;
    }
  }
  // The array pointer is set before the release store of the count, so a thread that reads a
  // nonzero count also sees the finished array.
  kidItems = items;
  loadedKidCount.store(n, std::memory_order_release);
}

void PageTreeNode::loadKids(std::mutex* mutex) {
  if (loadedKidCount.load(std::memory_order_acquire) != 0) return;
  MutexHold hold(mutex);
  // Checks the count again under the lock, as another thread may have created the kids while this
  // one waited.
  loadKidsLocked();
}

int32_t PageTreeNode::countPagesLocked() {
  if (pageCount != 0) return pageCount;
  loadKidsLocked();
  const int32_t n = loadedKidCount.load(std::memory_order_relaxed);
  const int32_t limit = objectLimit();
  int64_t sum = 0;
  for (int32_t i = n - 1; i >= 0; --i) {
    PageTreeItem* kid = kidItems[i];
    if (kid == nullptr) continue;
    sum += kid->kind == PAGE_ITEM_NODE ? static_cast<PageTreeNode*>(kid)->countPagesLocked() : 1;
    // Shared subtrees can multiply the count past anything the file holds.
    if (sum > limit) sum = limit;
    // A page beside a node of 4 pages gives 5. A node whose slots are all null keeps 0 and is
    // walked again on the next call.
    pageCount = static_cast<int32_t>(sum);
  }
  return pageCount;
}

int32_t PageTreeNode::countPages(std::mutex* mutex) {
  MutexHold hold(mutex);
  return countPagesLocked();
}

// Each subtree or page passed lowers the index, so on a null return the caller goes on with its
// next kid. For index 6, a subtree of 5 is skipped unopened, leaving 1; one page is passed, and
// the next page is returned.
PdfPage* PageTreeNode::getPageLocked(int32_t* index) {
  if (pageCount != 0 && *index >= pageCount) {
    *index -= pageCount;
    return nullptr;
  }
  loadKidsLocked();
  if (kidItems == nullptr) return nullptr;
  const int32_t n = loadedKidCount.load(std::memory_order_relaxed);
  for (int32_t i = 0; i < n; ++i) {
    PageTreeItem* kid = kidItems[i];
    if (kid == nullptr) continue;
    if (kid->kind == PAGE_ITEM_NODE) {
      PdfPage* p = static_cast<PageTreeNode*>(kid)->getPageLocked(index);
      if (p != nullptr) return p;
    } else {
      if (*index <= 0) return static_cast<PdfPage*>(kid);
      *index -= 1;
    }
  }
  return nullptr;
}

PdfPage* PageTreeNode::getPage(int32_t* index, std::mutex* mutex) {
  MutexHold hold(mutex);
  return getPageLocked(index);
}

// No subtree can be skipped by its count here, since the page may lie inside it. The counter is
// only added to, so the caller sets it to 0 first. Null kids take no index, as in getPageLocked.
int32_t PageTreeNode::findPageIndexLocked(int32_t num, int32_t g, int32_t* counter) {
  loadKidsLocked();
  const int32_t n = loadedKidCount.load(std::memory_order_relaxed);
  for (int32_t i = 0; i < n; ++i) {
    PageTreeItem* kid = kidItems[i];
    if (kid == nullptr) continue;
    if (kid->kind == PAGE_ITEM_NODE) {
      if (static_cast<PageTreeNode*>(kid)->findPageIndexLocked(num, g, counter)) return 1;
    } else if (kid->objNum == num && kid->gen == g) {
      return 1;
    } else {
      *counter += 1;
    }
  }
  return 0;
}

int32_t PageTreeNode::findPageIndex(int32_t num, int32_t g, int32_t* counter, std::mutex* mutex) {
  MutexHold hold(mutex);
  return findPageIndexLocked(num, g, counter);
}

PageTreeNode* PageTreeNode::findInsertPositionLocked(int32_t* index) {
  loadKidsLocked();
  const int32_t n = loadedKidCount.load(std::memory_order_relaxed);
  const int32_t c = pageCount;
  // On success the index changes meaning, from a page index to a slot in the returned node's kids.
  // An index equal to the count means the end of this node: with subtrees of 3 and 2 pages, index
  // 3 appends to the first instead of opening the second.
  if (c != 0 && *index >= c) {
    const bool atEnd = *index == c;
    *index -= c;
    if (atEnd) {
      *index = n;
      return this;
    }
    return nullptr;
  }
  if (kidItems == nullptr) return nullptr;
  for (int32_t i = 0; i < n; ++i) {
    PageTreeItem* kid = kidItems[i];
    if (kid == nullptr) continue;
    if (kid->kind == PAGE_ITEM_NODE) {
      PageTreeNode* found = static_cast<PageTreeNode*>(kid)->findInsertPositionLocked(index);
      if (found != nullptr) return found;
    } else {
      if (*index <= 0) {
        *index = i;
        return this;
      }
      *index -= 1;
    }
  }
  // Reached when the walk used up the index exactly at the last kid, as happens when no count was
  // known beforehand.
  if (*index == 0) {
    *index = n;
    return this;
  }
  return nullptr;
}

PageTreeNode* PageTreeNode::findInsertPosition(int32_t* index, std::mutex* mutex) {
  MutexHold hold(mutex);
  return findInsertPositionLocked(index);
}

// Takes no lock itself. Temporary nodes get this node as parent, so onPath and the depth limit
// work as in the real tree.
PdfPage* PageTreeNode::findFirstPage() {
  if (doc == nullptr) return nullptr;
  for (int32_t i = 0; i < kids.count; ++i) {
    const PdfObject* entry = &kids.items[i];
    if (entry->kind == KIND_REF && onPath(entry->objNum)) continue;
    const int32_t kind = classifyKid(doc, entry);
    if (kind == PAGE_ITEM_PAGE) {
      PdfPage* page = new PdfPage();
      if (entry->kind == KIND_REF) {
        page->objNum = entry->objNum;
        page->gen = entry->gen;
      }
      inheritInto(page);
      // The parent may be a temporary node that is destroyed on return, so the page must not keep
      // it.
      page->parent = nullptr;
      page->load(doc, form, entry);
      return page;
    }
    if (kind == PAGE_ITEM_NODE && depth + 1 <= kMaxDepth) {
      PageTreeNode temp;
      if (entry->kind == KIND_REF) {
        temp.objNum = entry->objNum;
        temp.gen = entry->gen;
      }
      inheritInto(&temp);
      temp.load(doc, form, entry);
      PdfPage* page = temp.findFirstPage();
      if (page != nullptr) {
        // Resources the detached page inherited from this temporary node
        // would die with it: the page takes them over.
        if (temp.ownResources && temp.resources != nullptr && page->resources == temp.resources &&
            page->detachedResources == nullptr) {
          page->detachedResources = temp.resources;
          // Ownership moves with the pointer; otherwise the destructor of temp would delete what
          // the page now holds.
          temp.ownResources = 0;
          temp.resources = nullptr;
        }
        return page;
      }
    }
  }
  return nullptr;
}

PageSizeRecord* PageTreeNode::collectPageSizesLocked(PageSizeRecord* cursor, PageSizeRecord* end, int32_t* maxWidth,
                                                     int32_t* maxHeight) {
  loadKidsLocked();
  const int32_t n = loadedKidCount.load(std::memory_order_relaxed);
  // The end check keeps writes inside the caller's array even if the tree holds more pages than it
  // was sized for. Null kids get no record, and the maxima are only raised, so their starting
  // values come from the caller.
  for (int32_t i = 0; i < n && cursor < end; ++i) {
    PageTreeItem* kid = kidItems[i];
    if (kid == nullptr) continue;
    if (kid->kind == PAGE_ITEM_NODE) {
      cursor = static_cast<PageTreeNode*>(kid)->collectPageSizesLocked(cursor, end, maxWidth, maxHeight);
      continue;
    }
    PdfPage* page = static_cast<PdfPage*>(kid);
    int32_t w, h;
    measurePageSize(page, &w, &h);
    *cursor = PageSizeRecord{page->objNum, 0, w, h};
    if (w > *maxWidth) *maxWidth = w;
    if (h > *maxHeight) *maxHeight = h;
    ++cursor;
  }
  return cursor;
}

PageSizeRecord* PageTreeNode::collectPageSizes(PageSizeRecord* cursor, PageSizeRecord* end, int32_t* maxWidth,
                                               int32_t* maxHeight, std::mutex* mutex) {
  MutexHold hold(mutex);
  return collectPageSizesLocked(cursor, end, maxWidth, maxHeight);
}

void PageTreeNode::markReachable(ObjectFlagMap* map) {
  if (!map || !map->flags || objNum <= 0 || objNum >= map->size || !doc) return;
  // The flag is set before the kids are visited, so a subtree shared by several parents is walked
  // once.
  if (map->flags[objNum] & OBJECT_FLAG_REACHED) return;
  map->flags[objNum] |= OBJECT_FLAG_REACHED | OBJECT_FLAG_NOT_STREAM;
  // Nodes nest at most kMaxDepth deep, which bounds the recursion.
  const int32_t loaded = loadedKidCount.load(std::memory_order_acquire);
  // Covers only kid items that already exist; marking creates none.
  for (int32_t i = 0; i < loaded; ++i)
    if (kidItems[i]) kidItems[i]->markReachable(map);
  PdfObject node;
  doc->getIndirectObject(&node, objNum, gen);
  if (node.kind == KIND_DICT && node.dict) {
    // Both keys are taken out before markDictFlags follows the references, so marking does not
    // climb to the parent from here.
    dictRemove(node.dict, "P");
    dictRemove(node.dict, "Parent");
    markDictFlags(doc, map, node.dict);
  }
  clearValue(&node);
}

}  // namespace vex
