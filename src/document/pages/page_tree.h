// The page tree: one PageTreeNode per Pages node and one PdfPage per page
// leaf, built lazily. A node creates its kid items only when a walk passes
// through it, and a lookup by index skips whole subtrees by their page
// count. Inheritable attributes (MediaBox, CropBox, Resources, Rotate) are
// handed down when items are created.
//
// Locking: the document mutex is not recursive. Operations that take a mutex
// argument lock it themselves for their whole run (kid loading included) and
// must be called without it; the ...Locked variants are for callers that
// already hold it. So a walk never sees a kid array that an insertion,
// removal or new page is reallocating.
#pragma once

#include <mutex>

#include <atomic>
#include <cstdint>

#include "base/geometry.h"
#include "base/pdf_object.h"
#include "document/pages/page_tree_item.h"

namespace vex {

class PdfPage;
class PdfResources;
struct PageSizeRecord;

class PageTreeNode : public PageTreeItem {
 public:
  // Nodes nest at most this deep below the root; a deeper Pages node, and
  // a kid that repeats a reference of its own path (a Kids cycle), is a
  // null kid.
  static constexpr int32_t kMaxDepth = 256;

  PageTreeNode();
  ~PageTreeNode() override;

  // 1 when the value is (or refers to) a dictionary with a Kids entry.
  int32_t load(PdfDocument* document, AcroForm* form, const PdfObject* value) override;
  // Deletes the kid items and the own resources; the Kids copy and the boxes
  // stay.
  void unload() override;
  // Marks the node (reached, not a stream), lets its kid items mark
  // themselves and marks what its dictionary references, except through P
  // and Parent (which lead back up the tree). A node already marked, made
  // from a direct dictionary or beyond the map does nothing.
  void markReachable(ObjectFlagMap* map) override;

  void loadKids(std::mutex* mutex);
  int32_t countPages(std::mutex* mutex);
  // Adds no reference. A negative index finds the first page.
  PdfPage* getPage(int32_t* index, std::mutex* mutex);
  // 1 when found (the counter then holds the page's index).
  int32_t findPageIndex(int32_t objNum, int32_t gen, int32_t* counter, std::mutex* mutex);
  PageTreeNode* findInsertPosition(int32_t* index, std::mutex* mutex);
  // A detached, loaded first page without creating kid items, or null.
  PdfPage* findFirstPage();
  void insertKid(std::mutex* mutex, int32_t position, PageTreeItem* item);
  void removeKid(std::mutex* mutex, PageTreeItem* item);
  PdfPage* newPage(std::mutex* mutex, int32_t position, float width, float height);
  // Page count += delta and Count written; no walk upwards.
  void addToCount(int32_t delta);
  // Records for every page under the node in page order, up to end; the
  // cursor after the last record written.
  PageSizeRecord* collectPageSizes(PageSizeRecord* cursor, PageSizeRecord* end, int32_t* maxWidth,
                                   int32_t* maxHeight, std::mutex* mutex);

  // Variants for callers that hold the document mutex.
  void loadKidsLocked();
  int32_t countPagesLocked();
  PdfPage* getPageLocked(int32_t* index);
  int32_t findPageIndexLocked(int32_t objNum, int32_t gen, int32_t* counter);
  PageTreeNode* findInsertPositionLocked(int32_t* index);
  void insertKidLocked(int32_t position, PageTreeItem* item);
  bool removeKidLocked(PageTreeItem* item);
  PdfPage* newPageLocked(int32_t position, float width, float height);
  PageSizeRecord* collectPageSizesLocked(PageSizeRecord* cursor, PageSizeRecord* end, int32_t* maxWidth,
                                         int32_t* maxHeight);

  PdfArray kids;
  PageTreeItem** kidItems = nullptr;
  // 0: kid items not created yet. Written last (release), read without the
  // lock (acquire) by the double-checked kid loading.
  std::atomic<int32_t> loadedKidCount{0};
  int32_t pageCount = 0;
  AcroForm* form = nullptr;
  FixedRect mediaBox;
  FixedRect cropBox;
  PdfResources* resources = nullptr;
  int32_t ownResources = 0;
  int32_t rotate = 0;
  int32_t depth = 0;  // levels below the root
  // Kid items created under this node as the root of its tree. Kids that
  // repeat a reference (not a cycle, but shared subtrees) would otherwise
  // let a small file make an exponential number of items.
  int64_t itemsCreated = 0;

 private:
  void writeKidsAndCount();
  // The largest page count a file can honestly claim.
  int32_t objectLimit() const;
  bool onPath(int32_t refNum) const;
  // The root value is a page: the tree its Parent entries lead up to, or a
  // tree of that one page.
  int32_t loadPageAsRoot(const PdfObject* value, const PdfDict* page);
  void inheritInto(PageTreeNode* child) const;
  void inheritInto(PdfPage* page) const;
};

// Kid classification of a Kids entry: PAGE_ITEM_PAGE, PAGE_ITEM_NODE, or 0
// for no item.
int32_t classifyKid(PdfDocument* doc, const PdfObject* entry);

}  // namespace vex
