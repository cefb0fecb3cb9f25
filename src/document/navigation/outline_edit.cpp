// Outline edits: links, counts, titles, insertions and removals. Each edit
// rewrites the dictionaries it touches as changed objects.
#include <memory>
#include <new>

#include "base/pdf_value.h"
#include "base/utf.h"
#include "document/create/new_objects.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/navigation/outline.h"

namespace vex {

namespace {

// The lower bound matters because a negative count, once written, would read back as a closed
// item.
int32_t clampCount(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < 0 ? 0 : static_cast<int32_t>(v); }

// Loads the dictionary of (objNum, gen); false when it is not a dictionary
// (or the item is direct, objNum 0).
bool loadDict(PdfDocument* doc, int32_t objNum, int32_t gen, PdfObject* out) {
  // Direct items stop here, so for them the writers below store nothing and a changed link or
  // count lives in memory only.
  if (objNum <= 0) return false;
  doc->getIndirectObject(out, objNum, gen);
  return out->kind == KIND_DICT;
}

// Sets key to other's reference (removed when there is no other or it is
// direct) in the dictionary of (objNum, gen) and stores it.
void writeLink(PdfDocument* doc, int32_t objNum, int32_t gen, const char* key, const OutlineItem* other) {
  PdfValue d;
  if (loadDict(doc, objNum, gen, d.get())) {
    if (other != nullptr && other->objNum > 0)
      dictSetRef(d->dict, key, other->objNum, other->gen);
    else
      dictRemove(d->dict, key);
    storeObjectMove(doc, objNum, gen, d.get());
  }
}

void writeInt(PdfDocument* doc, int32_t objNum, int32_t gen, const char* key, int32_t value) {
  PdfValue d;
  if (loadDict(doc, objNum, gen, d.get())) {
    dictSetInt(d->dict, key, value);
    storeObjectMove(doc, objNum, gen, d.get());
  }
}

OutlineItem* loadNewItem(PdfDocument* doc, ObjectRef ref) {
  if (ref.objNum <= 0) return nullptr;
  std::unique_ptr<OutlineItem> item(new (std::nothrow) OutlineItem());
  if (item == nullptr) return nullptr;
  PdfValue r;
  // Loading through a reference, not from the dictionary itself, is what gives the item its objNum
  // and gen; later edits need them to find the dictionary.
  setRefValue(r.get(), ref.objNum, ref.gen);
  if (!item->load(doc, r.get())) return nullptr;
  return item.release();
}

ObjectRef refOf(const OutlineItem* item) {
  if (item == nullptr) return ObjectRef{0, 0};
  return ObjectRef{item->objNum, item->gen};
}

}  // namespace

// The in-memory links always follow the edit, whether or not the item's
// dictionary could be rewritten: a direct item whose pointer kept a removed
// sibling would leave a dangling link.
void OutlineItem::setNext(PdfDocument* doc, OutlineItem* other) {
  writeLink(doc, objNum, gen, "Next", other);
  nextSibling = other;
}

void OutlineItem::setPrev(PdfDocument* doc, OutlineItem* other) {
  writeLink(doc, objNum, gen, "Prev", other);
  prevSibling = other;
}

void OutlineItem::setFirst(PdfDocument* doc, OutlineItem* other) {
  writeLink(doc, objNum, gen, "First", other);
  first = other;
}

void OutlineItem::setLast(PdfDocument* doc, OutlineItem* other) {
  writeLink(doc, objNum, gen, "Last", other);
  last = other;
}

// The sign carries the open state, which load reads back: a closed item with count 3 is written as
// -3.
void OutlineItem::writeCount(PdfDocument* doc) { writeInt(doc, objNum, gen, "Count", isOpen() ? count : -count); }

bool OutlineItem::addToCount(PdfDocument* doc, int32_t delta) {
  for (OutlineItem* it = this; it != nullptr; it = it->parent) {
    // A closed item is still updated, as its count tells what it would show when opened. Adding 1
    // under closed X inside open Y changes X from 2 to 3, leaves Y alone and returns false.
    it->count = clampCount(static_cast<int64_t>(it->count) + delta);
    it->writeCount(doc);
    // Below a closed item the change is not visible further up.
    if (!it->isOpen()) return false;
  }
  return true;
}

void OutlineItem::setTitle(PdfDocument* doc, const uint16_t* text) {
  PdfValue d;
  if (loadDict(doc, objNum, gen, d.get())) {
    ByteString s;
    utf16ToPdfString(&s, text, true);
    dictSetString(d->dict, "Title", s.bytes, s.length);
    // s gives its bytes to title and is not cleared afterwards. Unlike the links, the title in
    // memory changes only when the dictionary could be loaded.
    clearByteString(&title);
    title = s;  // moved
    storeObjectMove(doc, objNum, gen, d.get());
  }
}

// The new object is made and loaded before any neighbour changes, so a failure leaves the links in
// memory as they were. The item's own references go to newOutlineItem; below, only its pointers
// are set. For a top-level item the caller must still add 1 to the tree's count.
OutlineItem* OutlineItem::insertNext(PdfDocument* doc, OutlineTree* tree, const uint16_t* text, int32_t pageObjNum,
                                     int32_t pageGen, Fixed26 top, bool* reachedTop) {
  *reachedTop = false;
  OutlineItem* oldNext = nextSibling;
  const ObjectRef ref = newOutlineItem(doc, text, ObjectRef{parentObjNum, parentGen}, refOf(this), refOf(oldNext),
                                       ObjectRef{pageObjNum, pageGen}, top);
  OutlineItem* item = loadNewItem(doc, ref);
  if (item == nullptr) return nullptr;
  item->parentObjNum = parentObjNum;
  item->parentGen = parentGen;
  item->parent = parent;
  item->prevSibling = this;
  item->nextSibling = oldNext;
  setNext(doc, item);
  // With no old neighbour the new item is the last one, so Last moves in its owner: the parent, or
  // the tree at top level.
  if (oldNext != nullptr) {
    oldNext->setPrev(doc, item);
  } else if (parent != nullptr) {
    parent->setLast(doc, item);
  } else if (tree != nullptr) {
    tree->setLast(doc, item);
  }
  *reachedTop = parent != nullptr ? parent->addToCount(doc, 1) : true;
  return item;
}

// Works like insertNext, but at the front: prevSibling stays null, and Last changes only when
// there were no children. A closed item grows its count too, yet reachedTop is then false and no
// count above it moves.
OutlineItem* OutlineItem::insertChild(PdfDocument* doc, const uint16_t* text, int32_t pageObjNum, int32_t pageGen,
                                      Fixed26 top, bool* reachedTop) {
  *reachedTop = false;
  OutlineItem* oldFirst = first;
  const ObjectRef ref =
      newOutlineItem(doc, text, refOf(this), ObjectRef{0, 0}, refOf(oldFirst), ObjectRef{pageObjNum, pageGen}, top);
  OutlineItem* item = loadNewItem(doc, ref);
  if (item == nullptr) return nullptr;
  item->parentObjNum = objNum;
  item->parentGen = gen;
  item->parent = this;
  item->nextSibling = oldFirst;
  setFirst(doc, item);
  if (oldFirst != nullptr)
    oldFirst->setPrev(doc, item);
  else
    setLast(doc, item);
  *reachedTop = addToCount(doc, 1);
  return item;
}

void OutlineItem::remove(PdfDocument* doc, bool* reachedTop) {
  // For a top-level item, first and last of the tree must be moved before this, as detach touches
  // only siblings and parent. The children are deleted with the item, and no pointer to it may be
  // used afterwards.
  detach(doc, reachedTop);
  delete this;
}

void OutlineItem::detach(PdfDocument* doc, bool* reachedTop) {
  // Removing an open item with count 2 takes 3 from the parent's count; a closed one takes 1.
  const int32_t span = visibleSpan();
  OutlineItem* before = prevSibling;
  OutlineItem* after = nextSibling;
  if (before != nullptr) before->setNext(doc, after);
  if (after != nullptr) after->setPrev(doc, before);
  if (parent != nullptr) {
    if (parent->first == this) parent->setFirst(doc, after);
    if (parent->last == this) parent->setLast(doc, before);
    *reachedTop = parent->addToCount(doc, -span);
  } else {
    *reachedTop = true;
  }
  prevSibling = nextSibling = nullptr;
  parent = nullptr;
  // The item and every descendant, walked without recursion.
  OutlineItem* node = this;
  // Goes down through first, then to the next sibling, climbing by parent when a chain ends.
  // Stopping at this keeps the walk inside the subtree: with children B (holding C) and D, the
  // order after this is B, C, D.
  while (node != nullptr) {
    node->flags |= OUTLINE_REMOVED;
    if (node->first != nullptr) {
      node = node->first;
      continue;
    }
    while (node != this && node->nextSibling == nullptr) node = node->parent;
    node = node == this ? nullptr : node->nextSibling;
  }
}

// ---- The tree ----

void OutlineTree::addToCount(PdfDocument* doc, int32_t delta) {
  count = clampCount(static_cast<int64_t>(count) + delta);
  writeInt(doc, objNum, gen, "Count", count);
}

void OutlineTree::setFirst(PdfDocument* doc, OutlineItem* item) {
  writeLink(doc, objNum, gen, "First", item);
  first = item;
}

void OutlineTree::setLast(PdfDocument* doc, OutlineItem* item) {
  writeLink(doc, objNum, gen, "Last", item);
  last = item;
}

OutlineItem* OutlineTree::insertFirst(PdfDocument* doc, const uint16_t* text, int32_t pageObjNum, int32_t pageGen,
                                      Fixed26 top) {
  OutlineItem* oldFirst = first;
  const ObjectRef ref = newOutlineItem(doc, text, ObjectRef{objNum, gen}, ObjectRef{0, 0}, refOf(oldFirst),
                                       ObjectRef{pageObjNum, pageGen}, top);
  OutlineItem* item = loadNewItem(doc, ref);
  if (item == nullptr) return nullptr;
  item->parentObjNum = objNum;
  item->parentGen = gen;
  item->setNext(doc, oldFirst);
  if (oldFirst != nullptr)
    oldFirst->setPrev(doc, item);
  else
    setLast(doc, item);
  first = item;
  count = clampCount(static_cast<int64_t>(count) + 1);
  PdfValue d;
  // The dictionary is loaded only after setLast has stored its change, so this store keeps the new
  // Last. The count has grown here already; unlike after insertNext, the caller must not add 1.
  if (loadDict(doc, objNum, gen, d.get())) {
    dictSetInt(d->dict, "Count", count);
    dictSetRef(d->dict, "First", item->objNum, item->gen);
    storeObjectMove(doc, objNum, gen, d.get());
  }
  return item;
}

void OutlineTree::keepRemoved(OutlineItem* item) {
  if (item == nullptr) return;
  // Reuses nextSibling as the chain link, so the item must be detached first or the siblings after
  // it would be cut off.
  item->nextSibling = removed;
  removed = item;
}

void OutlineTree::remove(PdfDocument* doc, OutlineItem* item) {
  if (item == nullptr || item->parent != nullptr) return;
  // Reads the item's sibling pointers, so it has to run before detach clears them. The count drops
  // here too; acting on detach's reachedTop as well would subtract the span twice.
  if (first == item) setFirst(doc, item->nextSibling);
  if (last == item) setLast(doc, item->prevSibling);
  addToCount(doc, -item->visibleSpan());
}

}  // namespace vex
