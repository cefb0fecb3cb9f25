// The outline operations of the Document calls: the lazy load, edits under
// the document mutex, and the destination, URI and file-link queries.
#include <new>

#include "base/pdf_value.h"
#include "api/doc_handle.h"
#include "api/page_size_lookup.h"
#include "document/create/new_objects.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "document/navigation/action.h"
#include "document/navigation/outline.h"
#include "document/pages/page_tree.h"
#include "document/pages/pdf_page.h"

namespace vex {

namespace {

// Makes an empty tree, attaches it to the handle and loads it from value.
OutlineTree* attachTree(DocHandle* h, const PdfObject* value) {
  OutlineTree* tree = new (std::nothrow) OutlineTree();
  if (tree == nullptr) return nullptr;
  tree->init();
  h->outlines = tree;
  if (value != nullptr) tree->load(&h->core, value);
  return tree;
}

// The page at index (no reference added), or null.
PdfPage* pageAt(DocHandle* h, int32_t index) {
  int32_t i = index;
  return h->pageTree.getPage(&i, &h->mutex);
}

}  // namespace

OutlineItem* DocHandle::getOutlineRoot() {
  {
    MutexHold hold(&mutex);
    if (outlines == nullptr && catalog.kind == KIND_DICT) {
      if (const PdfObject* entry = dictFind(catalog.dict, "Outlines")) attachTree(this, entry);
    }
  }
  return outlines != nullptr ? outlines->first : nullptr;
}

int32_t DocHandle::addOutlineNext(OutlineItem* item, const uint16_t* title, int32_t pageIndex, Fixed26 top) {
  if (item == nullptr) return 0;
  PdfPage* page = pageAt(this, pageIndex);
  if (page == nullptr) return 0;
  MutexHold hold(&mutex);
  bool reachedTop = false;
  if (item->insertNext(&core, outlines, title, page->objNum, page->gen, top, &reachedTop) == nullptr) return 0;
  if (reachedTop && outlines != nullptr) outlines->addToCount(&core, 1);
  return 1;
}

int32_t DocHandle::addOutlineChild(OutlineItem* item, const uint16_t* title, int32_t pageIndex, Fixed26 top) {
  if (item == nullptr) return 0;
  PdfPage* page = pageAt(this, pageIndex);
  if (page == nullptr) return 0;
  MutexHold hold(&mutex);
  bool reachedTop = false;
  if (item->insertChild(&core, title, page->objNum, page->gen, top, &reachedTop) == nullptr) return 0;
  if (reachedTop && outlines != nullptr) outlines->addToCount(&core, 1);
  return 1;
}

int32_t DocHandle::insertOutline(const uint16_t* title, int32_t pageIndex, Fixed26 top) {
  PdfPage* page = pageAt(this, pageIndex);
  if (page == nullptr) return 0;
  MutexHold hold(&mutex);
  if (outlines == nullptr && catalog.kind == KIND_DICT) {
    if (const PdfObject* entry = dictFind(catalog.dict, "Outlines")) attachTree(this, entry);
  }
  if (outlines != nullptr) return outlines->insertFirst(&core, title, page->objNum, page->gen, top) != nullptr ? 1 : 0;
  if (catalog.kind != KIND_DICT) return 0;

  // A document without outline: the Outlines dictionary is made with the
  // item as its only entry, and the catalog refers to it.
  const int32_t num = core.takeNewObjectNumber();
  if (num <= 0) return 0;
  const ObjectRef item = newOutlineItem(&core, title, ObjectRef{num, 0}, ObjectRef{0, 0}, ObjectRef{0, 0},
                                        ObjectRef{page->objNum, page->gen}, top);
  if (item.objNum <= 0) return 0;
  PdfValue dict;
  PdfDict* d = setDictValue(dict.get());
  if (d == nullptr) return 0;
  dictSetName(d, "Type", "Outlines");
  dictSetRef(d, "First", item.objNum, item.gen);
  dictSetRef(d, "Last", item.objNum, item.gen);
  dictSetInt(d, "Count", 1);
  if (!storeObjectMove(&core, num, 0, dict.get())) return 0;
  PdfValue ref;
  setRefValue(ref.get(), num, 0);
  if (attachTree(this, ref.get()) == nullptr) return 0;
  dictSetRef(catalog.dict, "Outlines", num, 0);
  if (core.root.kind == KIND_REF) storeDictCopy(&core, core.root.objNum, core.root.gen, catalog.dict);
  return 1;
}

int32_t DocHandle::removeOutline(OutlineItem* item) {
  if (item == nullptr) return 0;
  MutexHold hold(&mutex);
  const bool hadParent = item->parent != nullptr;
  const int32_t span = item->visibleSpan();
  if (outlines != nullptr) outlines->remove(&core, item);
  bool reachedTop = false;
  if (outlines == nullptr) {
    item->remove(&core, &reachedTop);
    return 1;
  }
  // Java may still hold handles to the item and its descendants: they stay,
  // marked removed, until the document closes, and the exports refuse them.
  item->detach(&core, &reachedTop);
  outlines->keepRemoved(item);
  if (hadParent && reachedTop) outlines->addToCount(&core, -span);
  return 1;
}

bool DocHandle::holdsOutlineItem(const OutlineItem* item) {
  if (item == nullptr) return false;
  MutexHold hold(&mutex);
  if (outlines == nullptr || item->isRemoved()) return false;
  // Up to the top level (bounded: loading nests at most kMaxDepth levels,
  // edits add one level per added child), then along the top-level chain.
  const OutlineItem* top = item;
  for (int32_t depth = 0; top->parent != nullptr; depth++) {
    if (depth > (1 << 20)) return false;
    top = top->parent;
  }
  for (const OutlineItem* i = outlines->first; i != nullptr; i = i->nextSibling) {
    if (i == top) return true;
  }
  return false;
}

int32_t DocHandle::setOutlineTitle(OutlineItem* item, const uint16_t* title) {
  if (item == nullptr) return 0;
  MutexHold hold(&mutex);
  item->setTitle(&core, title);
  return 1;
}

int32_t DocHandle::getOutlineURI(const OutlineItem* item, ByteString* out) {
  if (item == nullptr) return 0;
  for (const Action* a = item->action; a != nullptr; a = a->next) {
    if (a->kind != ACTION_URI) continue;
    const ByteString& uri = static_cast<const ActionURI*>(a)->uri;
    setByteString(out, uri.bytes, uri.length);
    return 1;
  }
  return 0;
}

int32_t DocHandle::getOutlineFileLink(const OutlineItem* item, ByteString* out) {
  if (item == nullptr) return 0;
  for (const Action* a = item->action; a != nullptr; a = a->next) {
    const FileSpec* file = nullptr;
    if (a->kind == ACTION_GOTO_R || a->kind == ACTION_GOTO_E)
      file = &static_cast<const ActionGoToR*>(a)->file;
    else if (a->kind == ACTION_LAUNCH)
      file = &static_cast<const ActionLaunch*>(a)->file;
    const ByteString* name = file != nullptr ? file->firstName() : nullptr;
    if (name != nullptr) {
      setByteString(out, name->bytes, name->length);
      return 1;
    }
  }
  return 0;
}

namespace {

// The top of page p as a Fixed26: its height in hundredths from the size
// cache, measured (and recorded) when the cache does not know it.
Fixed26 pageTop(DocHandle* h, int32_t p) {
  int32_t width = 0, height = 0;
  lookupPageSize(h, p, &width, &height);
  return (static_cast<int64_t>(height) << 26) / 100;
}

// The page of a GoTo destination: its index, else its page reference.
int32_t gotoPage(DocHandle* h, const Destination& dest) {
  int32_t page = dest.pageIndex;
  if (page < 0 && dest.pageObjNum > 0) page = getPageIndexByRef(h, dest.pageObjNum, dest.pageGen);
  return page;
}

bool positionFromFit(const Destination& dest) {
  return dest.fit == DEST_FIT_H || dest.fit == DEST_FIT_XYZ || dest.fit == DEST_FIT_R;
}

}  // namespace

int32_t DocHandle::getOutlineDest(OutlineItem* item, Fixed26* position) {
  if (item == nullptr) return -1;
  *position = 0;
  {
    MutexHold hold(&mutex);
    loadNameTrees();
  }
  if (item->action == nullptr) return -1;
  int32_t result = -1;
  for (const Action* a = item->action; a != nullptr; a = a->next) {
    if (a->kind == ACTION_GOTO) {
      const Destination& dest = static_cast<const ActionGoTo*>(a)->dest;
      int32_t page = gotoPage(this, dest);
      if (page < 0) page = resolveNamedDest(this, &dest.name);
      if (page >= 0) {
        result = page;
        *position = positionFromFit(dest) ? dest.y0 : pageTop(this, page);
        continue;
      }
      // The name leads to something resolveNamedDest does not read (an
      // action dictionary, another name): it is read as an action.
      const PdfObject* value = destsTree.lookup(&dest.name);
      if ((value == nullptr || value->kind == KIND_NULL) && dest.name.bytes != nullptr) {
        value = dictFind(&destsDict, reinterpret_cast<const char*>(dest.name.bytes));
      }
      if (value == nullptr || value->kind == KIND_NULL) continue;
      Action* found = nullptr;
      {
        MutexHold hold(&mutex);
        found = createAction(&core, value);
      }
      if (found != nullptr && found->kind == ACTION_GOTO) {
        const Destination& resolved = static_cast<const ActionGoTo*>(found)->dest;
        page = gotoPage(this, resolved);
        result = page;
        if (page >= 0) *position = positionFromFit(resolved) ? resolved.y0 : pageTop(this, page);
      }
      delete found;
    } else if (a->kind == ACTION_NAMED) {
      const int32_t code = static_cast<const ActionNamed*>(a)->code;
      if (code == NAMED_FIRST_PAGE) result = 0;
      if (code == NAMED_LAST_PAGE) result = pageTree.countPages(&mutex) - 1;
      if (result < 0) return result;
      *position = pageTop(this, result);
      return result;
    }
  }
  return result;
}

}  // namespace vex
