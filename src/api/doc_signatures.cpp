// The DocMDP permission level and signature verification.
#include <cstring>

#include "base/pdf_value.h"
#include "api/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "document/services/signature_services.h"

namespace vex {

// Reads the permission level from the catalog's Perms dictionary. The result is 0 when there is no
// root, no catalog dictionary or no Perms dictionary, and 2 when Perms is there but yields no
// integer P.
int32_t DocHandle::getPermission() {
  if (core.root.kind == KIND_NULL) return 0;
  MutexHold hold(&mutex);
  // The member catalog is emptied and resolved again from the root here, so the Perms lookup works
  // on the current objects rather than on an earlier result.
  clearValue(&catalog);
  resolveInto(&core, &catalog, &core.root);
  if (catalog.kind != KIND_DICT) return 0;
  const PdfObject* permsEntry = dictFind(catalog.dict, "Perms");
  if (permsEntry == nullptr) return 0;
  PdfValue perms, mdp, reference;
  resolveInto(&core, perms.get(), permsEntry);
  // A Perms entry that is no dictionary counts as no Perms.
  if (perms->kind != KIND_DICT) {
    return 0;
  }
  int32_t result = 2;
  if (const PdfObject* m = dictFind(perms->dict, "DocMDP")) resolveInto(&core, mdp.get(), m);
  if (mdp->kind == KIND_DICT) {
    if (const PdfObject* r = dictFind(mdp->dict, "Reference")) resolveInto(&core, reference.get(), r);
  }
  if (reference->kind == KIND_ARRAY && reference->array != nullptr) {
    // The loop does not stop at a match, so the last DocMDP reference with an integer P decides: P
    // values 1 and then 3 give 3.
    for (int32_t i = 0; i < reference->array->count; ++i) {
      PdfValue item, method, params, p;
      resolveInto(&core, item.get(), &reference->array->items[i]);
      if (item->kind == KIND_DICT) {
        if (const PdfObject* tm = dictFind(item->dict, "TransformMethod")) resolveInto(&core, method.get(), tm);
        if (const PdfObject* tp = dictFind(item->dict, "TransformParams")) resolveInto(&core, params.get(), tp);
        if (method->kind == KIND_NAME && method->name != nullptr && !std::strcmp(method->name, "DocMDP") &&
            params->kind == KIND_DICT) {
          if (const PdfObject* pv = dictFind(params->dict, "P")) resolveInto(&core, p.get(), pv);
          if (p->kind == KIND_INT) result = p->intValue;
        }
      }
    }
  }
  return result;
}

// Returns -1 for a null record; otherwise the service's own result is passed on unchanged, with
// the mutex held for the whole verification.
int32_t DocHandle::verifySign(SignatureRecord* record) {
  if (record == nullptr) return -1;
  MutexHold hold(&mutex);
  return core.services().signatures()->verifySignature(record, &core);
}

}  // namespace vex
