// The reflow device's lists: starting items, structural marked content,
// resetting the collection at the start of a run and releasing it.
#include "text/reflow/page_reflower.h"

#include <new>

#include "raster/raster32.h"
#include "render/draw/device_paint.h"
#include "text/extract/marked_content.h"

namespace vex {

namespace {

void setEmpty(FixedRect& r) { rectSetEmpty(r); }

// A new empty item at the end of the list with the given mark.
bool appendItem(PageReflower* dev, int32_t mark) {
  if (dev->items.size() >= kMaxReflowEntries) return false;
  // The item list is bounded separately from entryTotal, because empty items add nothing to that
  // total.
  ReflowItem item;
  setEmpty(item.box);
  item.blockMark = mark;
  return dev->items.append(std::move(item));
}

}  // namespace

PageReflower::PageReflower() = default;

// Sections are closed before the items go, because closing one can still append an item.
// releaseItems has to run explicitly: a form's bitmap hangs on an untyped pointer, which clearing
// the arrays would not delete.
PageReflower::~PageReflower() {
  while (openSection != nullptr) endMarkedContent();
  while (top != nullptr) restoreState();
  releaseParagraphs();
  releaseItems();
  styles.clear();
}

bool PageReflower::startItem() {
  ReflowItem* last = currentItem();
  if (last != nullptr && last->entries.empty()) {
    last->blockMark = 0;
    return true;
  }
  // An item started inside a structural section inherits mark 1; after a closing item (-1) the new
  // one begins at 0.
  return appendItem(this, last != nullptr && last->blockMark > 0 ? last->blockMark : 0);
}

bool PageReflower::appendToItem(ReflowItem* item, const ReflowEntry& entry) {
  if (item == nullptr || entryTotal >= kMaxReflowEntries) return false;
  if (!item->entries.append(entry)) return false;
  // Counted after the append succeeded, so the total matches what the items hold.
  ++entryTotal;
  return true;
}

void PageReflower::releaseItems() {
  for (ReflowItem& item : items) {
    for (ReflowEntry& e : item.entries) {
      if (e.isPicture() && e.charCode == kPictureForm) delete static_cast<Raster32*>(e.object);
      e.info = 0;
      e.object = nullptr;
    }
    item.entries.clear();
  }
  items.clear();
  entryTotal = 0;
}

void PageReflower::releaseParagraphs() {
  paragraphs.clear();
  laidOut = false;
}

void PageReflower::beginMarkedContent(const char* tag, const PdfDict* properties) {
  MarkedContentNode* node = new (std::nothrow) MarkedContentNode();
  if (node == nullptr) return;
  initMarkedContentNode(node, tag, properties, openSection);
  openSection = node;
  if (node->structure != 0) {
    ReflowItem* last = currentItem();
    if (last != nullptr && last->entries.empty())
      last->blockMark = 1;
    else
      (void)appendItem(this, 1);
  }
}

void PageReflower::endMarkedContent() {
  TextDrawingDevice::endMarkedContent();
  MarkedContentNode* node = openSection;
  if (node == nullptr) return;
  if (node->structure != 0) {
    ReflowItem* last = currentItem();
    bool follow = last == nullptr;
    // The last item of a section is marked -1 even when empty. One with entries gets an unmarked
    // successor, so later text stays out of it; an empty one remains current and startItem resets
    // its mark to 0.
    if (last != nullptr) {
      last->blockMark = -1;
      follow = !last->entries.empty();
    }
    if (follow) (void)appendItem(this, 0);
  }
  openSection = popMarkedContentNode(node);
}

void PageReflower::beginPage() {
  while (openSection != nullptr) endMarkedContent();
  // Styles go together with the entries that index them.
  styles.clear();
  releaseItems();
  releaseParagraphs();
  emptyPath(currentPath);
  emptyPath(textClipPath);
  // The length of (a, b) gives the scale under rotation too: a = 0, b = 2 yields 2.
  pageScale = top != nullptr ? vectorLength(top->ctm.a, top->ctm.b) : FIXED26_ONE;
}

}  // namespace vex
