// The structures the model builds from its catalog: the name and number
// trees (loaded once), the form object (built on first use), their release,
// and the page index of a page reference.
#include "base/pdf_value.h"
#include "document/document_model.h"
#include "document/file/object_store.h"
#include "document/navigation/outline.h"
#include "document/pages/page_tree.h"
#include "document/services/form_services.h"
#include "document/services/signature_services.h"

namespace vex {

void DocumentModel::releaseStructures() {
  destsTree.clear();
  embeddedFiles.clear();
  javaScript.clear();
  pageLabels.clear();
  clearDict(&destsDict);
  treesLoaded = 0;
  if (form != nullptr) {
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

void DocumentModel::loadNameTrees() {
  if (catalog.kind != KIND_DICT || treesLoaded != 0) return;
  if (const PdfObject* namesEntry = dictFind(catalog.dict, "Names")) {
    PdfValue names;
    resolveInto(&core, names.get(), namesEntry);
    if (names->kind == KIND_DICT) {
      const bool indirect = namesEntry->kind == KIND_REF;
      destsTree.load(&core, dictFind(names->dict, "Dests"));
      const PdfObject* ef = dictFind(names->dict, "EmbeddedFiles");
      if (indirect && ef != nullptr && ef->kind != KIND_REF) {
        // A direct EmbeddedFiles tree inside an indirect Names dictionary
        // becomes an object of its own, so that attachments can be edited
        // through its reference.
        const int32_t num = core.takeNewObjectNumber();
        if (num > 0 && storeObjectCopy(&core, num, 0, ef)) {
          dictSetRef(names->dict, "EmbeddedFiles", num, 0);
          storeDictCopy(&core, namesEntry->objNum, namesEntry->gen, names->dict);
        }
        ef = dictFind(names->dict, "EmbeddedFiles");
      }
      embeddedFiles.load(&core, ef);
      javaScript.load(&core, dictFind(names->dict, "JavaScript"));
    }
  } else if (const PdfObject* destsEntry = dictFind(catalog.dict, "Dests")) {
    PdfValue dests;
    resolveInto(&core, dests.get(), destsEntry);
    if (dests->kind == KIND_DICT) copyDict(&destsDict, dests->dict);
  }
  if (const PdfObject* labels = dictFind(catalog.dict, "PageLabels")) pageLabels.load(&core, labels);
  treesLoaded = 1;
}

AcroForm* DocumentModel::getForm() {
  if (form != nullptr) return form;
  FormServices* forms = core.services().forms();
  // Without the form classes there is no form object to make.
  if (!forms->available()) return nullptr;
  if (catalog.kind != KIND_DICT || core.root.kind != KIND_REF) return nullptr;
  // The catalog load asks for the form, so making it writes nothing: a
  // missing or direct AcroForm is created or made indirect by the form at
  // its first edit, through the cached catalog it is given.
  form = forms->createForm(&core, dictFind(catalog.dict, "AcroForm"), &catalog, core.root.objNum, core.root.gen);
  return form;
}

int32_t getPageIndexByRef(DocumentModel* model, int32_t objNum, int32_t gen) {
  if (model == nullptr || objNum <= 0) return -1;
  int32_t counter = 0;
  if (model->pageTree.findPageIndex(objNum, gen, &counter, &model->mutex) == 1) return counter;
  return -1;
}

}  // namespace vex
