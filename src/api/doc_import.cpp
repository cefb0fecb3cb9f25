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
  if (context == nullptr || context->source == nullptr) return 0;
  DocumentModel* source = context->source;
  int32_t si = sourceIndex;
  PdfPage* sourcePage = source->pageTree.getPage(&si, &source->mutex);
  if (sourcePage == nullptr) return 0;
  ObjectRef ref{0, 0};
  AcroForm* destForm = nullptr;
  {
    MutexHold hold(&mutex);
    destForm = getForm();
    if (destForm != nullptr) {
      mergeAcroFormFields(&core, &source->core, context, destForm);
    } else {
      importAcroForm(&core, &source->core, context);
      clearValue(&catalog);
      resolveInto(&core, &catalog, &core.root);
      destForm = getForm();
    }
    context->fieldsMerged = 1;
    ref = importPageObject(&core, &source->core, context, sourcePage);
  }
  if (ref.objNum <= 0) return 0;
  int32_t position = destIndex;
  PageTreeNode* node = pageTree.findInsertPosition(&position, &mutex);
  if (node == nullptr) node = &pageTree;
  PdfPage* page = new (std::nothrow) PdfPage();
  if (page == nullptr) return 0;
  {
    MutexHold hold(&mutex);
    PdfValue value;
    setRefValue(value.get(), ref.objNum, ref.gen);
    page->objNum = ref.objNum;
    page->gen = ref.gen;
    page->load(&core, destForm, value.get());
  }
  node->insertKid(&mutex, position, page);
  {
    MutexHold hold(&mutex);
    const FixedRect box = page->displayedBox();
    pageSizes.insert(destIndex, box.x1 - box.x0, box.y1 - box.y0);
  }
  return 1;
}

}  // namespace vex
