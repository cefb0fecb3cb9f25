// The document outline (bookmarks), loaded once into a tree of OutlineItems
// under an OutlineTree, and edited in place: every edit rewrites the PDF
// dictionaries it touches as changed objects.
//
// Counts follow the file format: the count of an item is the number of its
// descendants that are visible when it is open (each child, plus the count
// of each open child); the file's Count holds it, negative for a closed
// item. Loading recomputes the counts from the items kept, so a file whose
// Counts lie (or an item whose First chain was cut) is written back right
// by later edits, and an edit changes the counts of the ancestors only as
// far as the change is visible (up to the first closed ancestor).
//
// Loading meets every item dictionary at most once (First and Next cycles
// end) and nests at most kMaxDepth levels.
#pragma once

#include <cstdint>

#include "base/byte_string.h"
#include "base/fixed26.h"
#include "base/pdf_object.h"

namespace vex {

class Action;
class ObjectNumberSet;
class OutlineTree;
class PdfDocument;

constexpr int32_t OUTLINE_OPEN = 0x100;  // flags: the item is open
// flags: taken out of the outline (with its descendants) and kept by the
// tree until it is cleared, so that a handle to it can still be refused.
constexpr int32_t OUTLINE_REMOVED = 0x200;
constexpr int32_t OUTLINE_ITALIC = 0x1;  // F bits
constexpr int32_t OUTLINE_BOLD = 0x2;

class OutlineItem {
 public:
  static constexpr int32_t kMaxDepth = 256;

  OutlineItem() = default;
  ~OutlineItem() { clear(); }
  OutlineItem(const OutlineItem&) = delete;
  OutlineItem& operator=(const OutlineItem&) = delete;

  // True when the value resolved to a dictionary; loads the item and its
  // children.
  bool load(PdfDocument* doc, const PdfObject* value);
  // The load of one item within a walk: items already in seen are refused.
  bool loadBounded(PdfDocument* doc, const PdfObject* value, ObjectNumberSet* seen, int32_t depth);
  // Frees the title, deletes the children and the action chain, clears the
  // Next and Prev values.
  void clear();

  // Adds delta to the count, writes Count, and goes on to the parent while
  // the changed item is open. True when the change reached past the top
  // level (the tree's count changes by delta too).
  bool addToCount(PdfDocument* doc, int32_t delta);
  // Each writes the key into this item's dictionary (removed for null or a
  // direct item), stores it, and sets the pointer; nothing when the
  // dictionary does not resolve.
  void setNext(PdfDocument* doc, OutlineItem* other);
  void setPrev(PdfDocument* doc, OutlineItem* other);
  void setFirst(PdfDocument* doc, OutlineItem* other);
  void setLast(PdfDocument* doc, OutlineItem* other);
  // Title becomes the UTF-16 text as a text string with FE FF.
  void setTitle(PdfDocument* doc, const uint16_t* text);

  // New item after this one (tree: for a top-level item, whose last item and
  // Last may change) or as this one's first child. The new item or null;
  // *reachedTop tells whether the tree's count must grow by 1.
  OutlineItem* insertNext(PdfDocument* doc, OutlineTree* tree, const uint16_t* text, int32_t pageObjNum,
                          int32_t pageGen, Fixed26 top, bool* reachedTop);
  OutlineItem* insertChild(PdfDocument* doc, const uint16_t* text, int32_t pageObjNum, int32_t pageGen, Fixed26 top,
                           bool* reachedTop);
  // Unlinks the item from its siblings and parent and deletes it with its
  // children. *reachedTop: the tree's count must drop by visibleSpan().
  void remove(PdfDocument* doc, bool* reachedTop);
  // The same unlinking without the delete: the item and its descendants are
  // marked removed, and the caller keeps the item (OutlineTree::keepRemoved).
  void detach(PdfDocument* doc, bool* reachedTop);
  bool isRemoved() const { return (flags & OUTLINE_REMOVED) != 0; }

  bool isOpen() const { return (flags & OUTLINE_OPEN) != 0; }
  // The rows this item takes in an outline view when its parent is open:
  // itself, and its count when it is open.
  int32_t visibleSpan() const;

  int32_t objNum = 0;  // 0 when it was not given as a reference
  int32_t gen = 0;
  int32_t parentObjNum = 0;  // the parent item, or the Outlines dictionary
  int32_t parentGen = 0;
  ByteString title;  // the Title bytes as stored
  int32_t count = 0;
  int32_t flags = OUTLINE_OPEN;
  OutlineItem* first = nullptr;  // owned through the sibling chain
  OutlineItem* last = nullptr;
  OutlineItem* nextSibling = nullptr;
  OutlineItem* prevSibling = nullptr;
  OutlineItem* parent = nullptr;
  PdfObject nextValue;  // the Next and Prev entries, unresolved
  PdfObject prevValue;
  uint32_t color = 0xFF000000u;  // 0xAARRGGBB from C
  Action* action = nullptr;      // owned

 private:
  // Writes Count from the count and the open state.
  void writeCount(PdfDocument* doc);
};

class OutlineTree {
 public:
  OutlineTree() = default;
  ~OutlineTree() { clear(); }
  OutlineTree(const OutlineTree&) = delete;
  OutlineTree& operator=(const OutlineTree&) = delete;

  void init();
  // Loads the Outlines dictionary (a reference or a dictionary) and its
  // items.
  bool load(PdfDocument* doc, const PdfObject* value);
  // Deletes every item.
  void clear();

  // Adds delta to the count and writes Count into the Outlines dictionary.
  void addToCount(PdfDocument* doc, int32_t delta);
  void setFirst(PdfDocument* doc, OutlineItem* item);
  void setLast(PdfDocument* doc, OutlineItem* item);
  // A new first top-level item; null when none could be made.
  OutlineItem* insertFirst(PdfDocument* doc, const uint16_t* text, int32_t pageObjNum, int32_t pageGen, Fixed26 top);
  // Unhooks a top-level item from the tree's ends (First, Last, count);
  // nothing for an item with a parent. The item itself stays.
  void remove(PdfDocument* doc, OutlineItem* item);
  // Keeps a detached item until clear.
  void keepRemoved(OutlineItem* item);

  OutlineItem* first = nullptr;
  OutlineItem* last = nullptr;
  int32_t count = 0;
  int32_t objNum = 0;  // the Outlines dictionary, 0 when direct
  int32_t gen = 0;
  // Detached items, a chain through nextSibling, deleted by clear.
  OutlineItem* removed = nullptr;
};

// Loads First and its Next chain as the children of parent (null: the top
// level of a tree whose reference is parentObjNum / parentGen). The first
// and last child in *first and *last; returns the number of children.
int32_t loadOutlineChildren(PdfDocument* doc, const PdfObject* firstValue, OutlineItem* parent, int32_t parentObjNum,
                            int32_t parentGen, OutlineItem** first, OutlineItem** last, ObjectNumberSet* seen,
                            int32_t depth);
// Deletes a sibling chain with all descendants, without recursion.
void deleteOutlineChain(OutlineItem* head);

}  // namespace vex
