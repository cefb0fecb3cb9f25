// The document's name and number trees, loaded once, and the page-index
// lookups built on them.
#include "base/pdf_value.h"
#include "api/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "document/navigation/outline.h"
#include "document/pages/page_tree.h"
#include "document/services/form_services.h"
#include "document/services/signature_services.h"

namespace vex {

namespace {

// The page of a destination array's first item: an integer as it stands, a
// page reference through the page tree.
int32_t destinationPage(DocHandle* handle, const PdfObject* array) {
  if (array->kind != KIND_ARRAY || array->array == nullptr || array->array->count == 0) return -1;
  const PdfObject* first = &array->array->items[0];
  if (first->kind == KIND_INT) return first->intValue;
  if (first->kind == KIND_REF) return getPageIndexByRef(handle, first->objNum, first->gen);
  return -1;
}

}  // namespace

int32_t resolveNamedDest(DocHandle* handle, const ByteString* name) {
  if (handle == nullptr || name == nullptr) return -1;
  {
    MutexHold hold(&handle->mutex);
    handle->loadNameTrees();
  }
  const PdfObject* value = handle->destsTree.lookup(name);
  if ((value == nullptr || value->kind == KIND_NULL) && name->bytes != nullptr) {
    value = dictFind(&handle->destsDict, reinterpret_cast<const char*>(name->bytes));
  }
  if (value == nullptr || value->kind == KIND_NULL) return -1;
  PdfValue dest;
  {
    MutexHold hold(&handle->mutex);
    PdfValue resolved;
    resolveInto(&handle->core, resolved.get(), value);
    if (resolved->kind == KIND_DICT) {
      if (const PdfObject* d = dictFind(resolved->dict, "D")) resolveInto(&handle->core, dest.get(), d);
    } else {
      dest = std::move(resolved);
    }
  }
  const int32_t page = destinationPage(handle, dest.get());
  return page;
}

}  // namespace vex
