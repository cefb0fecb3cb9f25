// Loading and freeing the outline tree.
#include "document/navigation/outline.h"

#include <memory>
#include <new>

#include "base/pdf_value.h"
#include "base/byte_string.h"
#include "document/navigation/action.h"
#include "document/file/number_set.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"

namespace vex {

namespace {

// A colour component: 255 at 1.0 and above, 0 at 0 and below.
uint32_t colorByte(PdfDocument* doc, const PdfArray* a, int32_t i) {
  // An index past the end and an entry that is no number both give 0. Halves round up: 0.5 becomes
  // 127.5, plus one half gives 128.
  if (i >= a->count) return 0;
  PdfValue r;
  resolveInto(doc, r.get(), &a->items[i]);
  const Fixed26 v = r->kind == KIND_INT ? fixedFromInt(r->intValue) : r->kind == KIND_REAL ? r->real : 0;
  r.reset();
  if (v >= FIXED26_ONE) return 255;
  if (v <= 0) return 0;
  return static_cast<uint32_t>((v * 255 + FIXED26_HALF) >> 26);
}

int32_t clampCount(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

}  // namespace

int32_t OutlineItem::visibleSpan() const {
  // Summed in 64 bits, since count may already be INT32_MAX. An open item with count 4 spans 5
  // rows, a closed one 1.
  const int64_t span = 1 + static_cast<int64_t>(isOpen() ? count : 0);
  return clampCount(span);
}

bool OutlineItem::load(PdfDocument* doc, const PdfObject* value) {
  ObjectNumberSet seen;
  return loadBounded(doc, value, &seen, 0);
}

bool OutlineItem::loadBounded(PdfDocument* doc, const PdfObject* value, ObjectNumberSet* seen, int32_t depth) {
  if (value == nullptr) return false;
  // The number is recorded before the item is read, so a First or Next further down that leads
  // back here is refused. Direct dictionaries have no number; for them only the depth bound ends
  // the nesting.
  if (value->kind == KIND_REF && !seen->insert(value->objNum)) return false;
  PdfValue v;
  resolveInto(doc, v.get(), value);
  if (v->kind != KIND_DICT) {
    return false;
  }
  const PdfDict* d = v->dict;
  if (value->kind == KIND_REF) {
    objNum = value->objNum;
    gen = value->gen;
  }
  if (const PdfObject* t = dictFind(d, "Title")) {
    PdfValue tv;
    resolveInto(doc, tv.get(), t);
    clearByteString(&title);
    if (tv->kind == KIND_STRING) setByteString(&title, tv->bytes, tv->length);
  }
  // Kept unresolved: loadOutlineChildren follows nextValue in its loop, so loading an item does
  // not load its siblings.
  copyValue(&prevValue, dictFind(d, "Prev"));
  copyValue(&nextValue, dictFind(d, "Next"));
  const int32_t stored = readIntValue(doc, dictFind(d, "Count"));
  // Only the sign has a lasting effect, as the number is recomputed below: negative closes the
  // item, otherwise it stays open as constructed. INT32_MIN has no positive counterpart, hence
  // INT32_MAX.
  if (stored < 0) {
    count = stored == INT32_MIN ? INT32_MAX : -stored;
    flags &= ~OUTLINE_OPEN;
  } else {
    count = stored;
  }
  if (const PdfObject* dest = dictFind(d, "Dest")) action = createAction(doc, dest);
  if (const PdfObject* a = dictFind(d, "A")) {
    // A wins over Dest, so an action made from Dest goes first.
    delete action;
    action = createAction(doc, a);
  }
  flags |= readIntValue(doc, dictFind(d, "F"));
  if (const PdfObject* c = dictFind(d, "C")) {
    PdfValue cv;
    resolveInto(doc, cv.get(), c);
    if (cv->kind == KIND_ARRAY && cv->array != nullptr) {
      color = 0xFF000000u | colorByte(doc, cv->array, 0) << 16 | colorByte(doc, cv->array, 1) << 8 |
              colorByte(doc, cv->array, 2);
    }
  }
  // Children below the depth bound are left out.
  const PdfObject* firstValue = dictFind(d, "First");
  if (firstValue != nullptr && depth + 1 < kMaxDepth) {
    loadOutlineChildren(doc, firstValue, this, objNum, gen, &first, &last, seen, depth + 1);
  }
  // The count of an item is what its children show; a stored Count that
  // disagrees (or an item whose children were cut) is replaced.
  int64_t shown = 0;
  // An open child with count 2 and a closed one with count 5 show 3 + 1 = 4 rows.
  for (OutlineItem* c = first; c != nullptr; c = c->nextSibling) shown += c->visibleSpan();
  count = clampCount(shown);
  return true;
}

int32_t loadOutlineChildren(PdfDocument* doc, const PdfObject* firstValue, OutlineItem* parent, int32_t parentObjNum,
                            int32_t parentGen, OutlineItem** first, OutlineItem** last, ObjectNumberSet* seen,
                            int32_t depth) {
  *first = *last = nullptr;
  std::unique_ptr<OutlineItem> loaded(new (std::nothrow) OutlineItem());
  if (loaded == nullptr || !loaded->loadBounded(doc, firstValue, seen, depth)) return 0;
  OutlineItem* item = loaded.release();
  item->parent = parent;
  item->parentObjNum = parentObjNum;
  item->parentGen = parentGen;
  *first = *last = item;
  int32_t n = 1;
  // A loop at one depth, so long sibling chains add no recursion. It ends at a Next that is no
  // reference, was seen before or does not load; unique_ptr frees the failed item.
  while ((*last)->nextValue.kind == KIND_REF) {
    std::unique_ptr<OutlineItem> loadedNext(new (std::nothrow) OutlineItem());
    if (loadedNext == nullptr || !loadedNext->loadBounded(doc, &(*last)->nextValue, seen, depth)) break;
    OutlineItem* next = loadedNext.release();
    next->prevSibling = *last;
    next->parent = parent;
    next->parentObjNum = parentObjNum;
    next->parentGen = parentGen;
    (*last)->nextSibling = next;
    *last = next;
    if (n < INT32_MAX) ++n;
  }
  // After a break the last item still holds the Next that was not followed; clearing it matches
  // the null nextSibling.
  clearValue(&(*last)->nextValue);
  return n;
}

void deleteOutlineChain(OutlineItem* head) {
  // The chain is a work list: an item's children are spliced in front of
  // its remaining siblings before it is deleted, so no recursion is needed.
  OutlineItem* list = head;
  while (list != nullptr) {
    OutlineItem* item = list;
    list = item->nextSibling;
    if (item->first != nullptr) {
      // Relies on last being the end of the first chain. With A holding B and C, followed by D, C
      // is linked to D and the list becomes B, C, D.
      item->last->nextSibling = list;
      list = item->first;
      // Emptied so that the destructor, which calls clear, finds no children and does not recurse.
      item->first = item->last = nullptr;
    }
    item->nextSibling = nullptr;
    delete item;
  }
}

void OutlineItem::clear() {
  clearByteString(&title);
  deleteOutlineChain(first);
  first = last = nullptr;
  delete action;
  action = nullptr;
  clearValue(&nextValue);
  clearValue(&prevValue);
}

// ---- The tree ----

void OutlineTree::init() {
  // Nothing is freed here, and removed is left as it is; deleting items is the work of clear.
  first = last = nullptr;
  count = 0;
  objNum = gen = 0;
}

void OutlineTree::clear() {
  deleteOutlineChain(first);
  first = last = nullptr;
  deleteOutlineChain(removed);
  removed = nullptr;
}

bool OutlineTree::load(PdfDocument* doc, const PdfObject* value) {
  if (value == nullptr) return false;
  PdfValue v;
  resolveInto(doc, v.get(), value);
  if (v->kind != KIND_DICT) {
    return false;
  }
  if (value->kind == KIND_REF) {
    objNum = value->objNum;
    gen = value->gen;
  }
  ObjectNumberSet seen;
  // The root counts as seen, so a First leading back to the Outlines dictionary is refused.
  if (objNum != 0) seen.insert(objNum);
  if (const PdfObject* f = dictFind(v->dict, "First")) {
    loadOutlineChildren(doc, f, nullptr, objNum, gen, &first, &last, &seen, 0);
  }
  // The Outlines Count is the number of visible items; recomputed like an
  // item's.
  int64_t shown = 0;
  for (OutlineItem* c = first; c != nullptr; c = c->nextSibling) shown += c->visibleSpan();
  count = clampCount(shown);
  return true;
}

}  // namespace vex
