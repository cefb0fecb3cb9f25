// Page import between two documents: the context that maps the source's
// objects, the page copy with its form fields, and the size cache kept in
// step.
#include "base/pdf_value.h"
#include "api/doc_handle.h"
#include "document/copy/import_context.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "document/pages/page_tree.h"
#include "document/pages/pdf_page.h"

namespace vex {

ImportContext* DocHandle::importStart(DocHandle* source) {
  if (source == nullptr) return nullptr;
  return ImportContext::create(&core, source, &source->core);
}

void DocHandle::importEnd(ImportContext* context) {
  if (context == nullptr) return;
  {
    MutexHold hold(&mutex);
    context->finish();
  }
  delete context;
}

int32_t DocHandle::importPage(ImportContext* context, int32_t sourceIndex, int32_t destIndex) {
  // A context made for another document maps into that document's object
  // numbers: it is refused here.
  if (context == nullptr || context->source == nullptr || context->destination != &core || sourceIndex < 0) return 0;
  DocumentModel* source = context->source;
  // The source is read while the destination changes: both mutexes are held
  // for the whole copy, always taken in address order so that two imports
  // in opposite directions cannot wait on each other, and once when the
  // two are one document.
  std::mutex* lower = &mutex < &source->mutex ? &mutex : &source->mutex;
  std::mutex* upper = lower == &mutex ? &source->mutex : &mutex;
  MutexHold first(lower);
  MutexHold second(upper != lower ? upper : nullptr);
  int32_t si = sourceIndex;
  PdfPage* sourcePage = source->pageTree.getPageLocked(&si);
  if (sourcePage == nullptr) return 0;
  AcroForm* destForm = getForm();
  if (destForm != nullptr) {
    mergeAcroFormFields(&core, &source->core, context, destForm);
  } else {
    importAcroForm(&core, &source->core, context);
    clearValue(&catalog);
    resolveInto(&core, &catalog, &core.root);
    destForm = getForm();
  }
  context->fieldsMerged = 1;
  const ObjectRef ref = importPageObject(&core, &source->core, context, sourcePage);
  if (ref.objNum <= 0) return 0;
  int32_t position = destIndex;
  PageTreeNode* node = pageTree.findInsertPositionLocked(&position);
  if (node == nullptr) node = &pageTree;
  PdfPage* page = new (std::nothrow) PdfPage();
  if (page == nullptr) return 0;
  PdfValue value;
  setRefValue(value.get(), ref.objNum, ref.gen);
  page->objNum = ref.objNum;
  page->gen = ref.gen;
  page->load(&core, destForm, value.get());
  node->insertKidLocked(position, page);
  const FixedRect box = page->displayedBox();
  pageSizes.insert(destIndex, fixedWrapSub(box.x1, box.x0), fixedWrapSub(box.y1, box.y0));
  return 1;
}

}  // namespace vex
