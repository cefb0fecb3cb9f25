// A new document on an empty stream, and the reload of the catalog and page
// tree (refused while page handles hold pages).
#include <cstring>

#include "api/doc_handle.h"
#include "base/io_stream.h"
#include "document/create/new_objects.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "document/file/xref_repair.h"
#include "document/pages/page_tree.h"
#include "document/pages/pdf_page.h"

namespace vex {

int32_t DocHandle::create(IoStream* stream) {
  if (stream == nullptr) return 4;
  MutexHold hold(&mutex);
  core.reader = stream;
  core.fileLength = stream->getSize();
  if (!initNewDocument(&core)) return 4;
  std::memcpy(version, "1.7", 4);
  std::memcpy(core.version, "1.7", 4);
  return 0;
}

namespace {

// True when a page item of the loaded tree is still held by a page handle
// (a reference beyond the tree's own). Nodes nest at most
// PageTreeNode::kMaxDepth deep.
bool pagesHeld(const PageTreeNode* node) {
  const int32_t n = node->loadedKidCount.load();
  for (int32_t i = 0; i < n; ++i) {
    const PageTreeItem* kid = node->kidItems[i];
    if (kid == nullptr) continue;
    if (kid->kind == PAGE_ITEM_PAGE) {
      if (static_cast<const PdfPage*>(kid)->refCount > 1) return true;
    } else if (pagesHeld(static_cast<const PageTreeNode*>(kid))) {
      return true;
    }
  }
  return false;
}

}  // namespace

int32_t DocHandle::reload() {
  std::lock_guard<std::recursive_mutex> annots(annotsLock);
  MutexHold hold(&mutex);
  // Pages held by page handles would be deleted under them: no reload while
  // any is held. Pages held outside the tree (a detached first page, a
  // removed one) survive it, but their widgets and drawings use the form
  // and the tree's resources that it frees: none may be held either.
  if (pagesHeld(&pageTree) || pagesOutsideTree > 0) return 4;
  pageTree.unload();
  releaseStructures();
  // The counts and sizes are those of the tree read now.
  pageSizes.reset();
  if (core.root.kind == KIND_NULL) return 4;
  clearValue(&catalog);
  resolveInto(&core, &catalog, &core.root);
  if (catalog.kind != KIND_DICT) {
    if (!rebuildXref(&core, unmarked)) return 4;
    clearValue(&catalog);
    resolveInto(&core, &catalog, &core.root);
    if (catalog.kind != KIND_DICT) return 4;
  }
  const PdfObject* pages = dictFind(catalog.dict, "Pages");
  if (pages == nullptr) return 4;
  if (pageTree.load(&core, getForm(), pages) == 1) return 0;
  if (!rebuildXref(&core, unmarked)) return 4;
  pageTree.unload();
  pageSizes.reset();
  pages = dictFind(catalog.dict, "Pages");
  if (pages != nullptr && pageTree.load(&core, getForm(), pages) == 1) return 0;
  return 4;
}

}  // namespace vex
