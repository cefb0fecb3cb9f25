// The document's name and number trees, loaded once, and the page-index
// lookups built on them.
#include "document/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "document/navigation/outline.h"
#include "document/pages/page_tree.h"
#include "document/services/form_services.h"
#include "document/services/signature_services.h"

namespace vex {

// Puts the handle back to the state before loadNameTrees and getForm have run: reload calls it
// with the mutex held. Clearing treesLoaded makes the next loadNameTrees read the trees again, and
// nulling each pointer keeps a second call from freeing it twice.
void DocHandle::releaseStructures() {
  destsTree.clear();
  embeddedFiles.clear();
  javaScript.clear();
  pageLabels.clear();
  clearDict(&destsDict);
  treesLoaded = 0;
  if (form != nullptr) {
    // The form and the signature record are freed through the core's services, so those must still
    // be in place when this runs.
    core.services().forms()->deleteForm(form);
    form = nullptr;
  }
  if (outlines != nullptr) {
    outlines->clear();
    delete outlines;
    outlines = nullptr;
  }
  if (signature != nullptr) {
    core.services().signatures()->deleteRecord(signature);
    signature = nullptr;
  }
}

DocHandle* DocHandle::loadNameTrees() {
  // Without a catalog dictionary the flag stays 0, so a call made after the catalog is loaded
  // still reads the trees.
  if (catalog.kind != KIND_DICT || treesLoaded != 0) return this;
  if (const PdfObject* namesEntry = dictFind(catalog.dict, "Names")) {
    PdfObject names;
    resolveInto(&core, &names, namesEntry);
    if (names.kind == KIND_DICT) {
      // Only a Names dictionary with an object number of its own can be stored back below.
      const bool indirect = namesEntry->kind == KIND_REF;
      destsTree.load(&core, dictFind(names.dict, "Dests"));
      const PdfObject* ef = dictFind(names.dict, "EmbeddedFiles");
      if (indirect && ef != nullptr && ef->kind != KIND_REF) {
        // A direct EmbeddedFiles tree inside an indirect Names dictionary
        // becomes an object of its own, so that attachments can be edited
        // through its reference.
        const int32_t num = core.takeNewObjectNumber();
        // If no number is left or the store fails, ef stays the direct tree and is loaded as it
        // stands.
        if (num > 0 && storeObjectCopy(&core, num, 0, ef)) {
          dictSetRef(names.dict, "EmbeddedFiles", num, 0);
          storeDictCopy(&core, namesEntry->objNum, namesEntry->gen, names.dict);
        }
        // The entry was just replaced by a reference, so the old pointer must not be used any
        // more.
        ef = dictFind(names.dict, "EmbeddedFiles");
      }
      embeddedFiles.load(&core, ef);
      javaScript.load(&core, dictFind(names.dict, "JavaScript"));
    }
    clearValue(&names);
  } else if (const PdfObject* destsEntry = dictFind(catalog.dict, "Dests")) {
    // Reached only when the catalog has no Names entry.
    PdfObject dests;
    resolveInto(&core, &dests, destsEntry);
    if (dests.kind == KIND_DICT) copyDict(&destsDict, dests.dict);
    clearValue(&dests);
  }
  if (const PdfObject* labels = dictFind(catalog.dict, "PageLabels")) pageLabels.load(&core, labels);
  treesLoaded = 1;
  return this;
}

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
    // The mutex is held in two short blocks and is free again before destinationPage, because
    // getPageIndexByRef hands the same mutex to findPageIndex.
    MutexHold hold(&handle->mutex);
    handle->loadNameTrees();
  }
  const PdfObject* value = handle->destsTree.lookup(name);
  if ((value == nullptr || value->kind == KIND_NULL) && name->bytes != nullptr) {
    value = dictFind(&handle->destsDict, reinterpret_cast<const char*>(name->bytes));
  }
  if (value == nullptr || value->kind == KIND_NULL) return -1;
  PdfObject dest;
  {
    MutexHold hold(&handle->mutex);
    PdfObject resolved;
    resolveInto(&handle->core, &resolved, value);
    if (resolved.kind == KIND_DICT) {
      // A destination may be wrapped in a dictionary: {D [5 0 R /Fit]} yields the array. Without
      // D, dest stays null and the result is -1.
      if (const PdfObject* d = dictFind(resolved.dict, "D")) resolveInto(&handle->core, &dest, d);
    } else {
      dest = resolved;  // moved
      // dest now owns the contents; resetting resolved keeps the clearValue below from freeing
      // them.
      resolved = PdfObject();
    }
    clearValue(&resolved);
  }
  const int32_t page = destinationPage(handle, &dest);
  clearValue(&dest);
  return page;
}

int32_t getPageIndexByRef(DocHandle* handle, int32_t objNum, int32_t gen) {
  if (handle == nullptr || objNum <= 0) return -1;
  int32_t counter = 0;
  // findPageIndex counts through counter, which holds the page index only when 1 is returned.
  if (handle->pageTree.findPageIndex(objNum, gen, &counter, &handle->mutex) == 1) return counter;
  return -1;
}

}  // namespace vex
