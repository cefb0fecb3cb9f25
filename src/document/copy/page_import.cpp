// Object and page copies of page import.
#include <cstring>
#include <memory>
#include <new>

#include "base/pdf_value.h"
#include "base/mem.h"
#include "document/copy/import_context.h"
#include "document/document_model.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"

namespace vex {

ImportContext* ImportContext::create(PdfDocument* destination, DocumentModel* source, PdfDocument* sourceDoc) {
  if (destination == nullptr || source == nullptr || sourceDoc == nullptr) return nullptr;
  std::unique_ptr<ImportContext> ctx(new (std::nothrow) ImportContext(destination, source, sourceDoc));
  if (ctx == nullptr) return nullptr;
  const int64_t count = sourceDoc->xrefCount > 0 ? sourceDoc->xrefCount : 1;
  if (!ctx->map.init(count)) return nullptr;
  return ctx.release();
}

ImportContext::~ImportContext() = default;

void ImportContext::finish() {
  for (const int32_t num : reservedPages) {
    if (num > 0 && num < destination->xrefCount && destination->xref[num].type == XREF_CHANGED) continue;
    PdfValue none;
    storeObjectMove(destination, num, 0, none.get());
  }
  reservedPages.clear();
}

namespace {

void attachReservations(ObjectCopier* copier, ImportContext* ctx) {
  copier->setPageReservations(&ctx->reservedPages);
}

}  // namespace

ObjectRef importObject(PdfDocument* dest, PdfDocument* src, ImportContext* ctx, int32_t objNum, int32_t gen) {
  if (dest == nullptr || src == nullptr || ctx == nullptr || objNum <= 0) return ObjectRef{0, 0};
  const int32_t known = ctx->map.lookup(objNum);
  if (known != 0) return ObjectRef{known, 0};
  ObjectCopier copier(dest, src, &ctx->map, COPY_IMPORT);
  attachReservations(&copier, ctx);
  const int32_t num = copier.reserve(objNum, gen);
  if (num <= 0) return ObjectRef{0, 0};
  return copier.drain(num) ? ObjectRef{num, 0} : ObjectRef{0, 0};
}

bool importDictRefs(PdfDocument* dest, PdfDocument* src, ImportContext* ctx, PdfDict* dict) {
  if (dest == nullptr || src == nullptr || ctx == nullptr) return false;
  ObjectCopier copier(dest, src, &ctx->map, COPY_IMPORT);
  attachReservations(&copier, ctx);
  const bool ok = copier.rewriteDict(dict, true);
  copier.drain(0);
  return ok;
}

bool importArrayRefs(PdfDocument* dest, PdfDocument* src, ImportContext* ctx, PdfArray* array) {
  if (dest == nullptr || src == nullptr || ctx == nullptr) return false;
  ObjectCopier copier(dest, src, &ctx->map, COPY_IMPORT);
  attachReservations(&copier, ctx);
  const bool ok = copier.rewriteArray(array, true);
  copier.drain(0);
  return ok;
}

namespace {

// The Resources copy of importResources, using the caller's copier.
ObjectRef copyResources(ObjectCopier* copier, PdfDocument* dest, PdfDocument* src, const PdfDict* resources) {
  if (resources == nullptr || resources->count == 0) return ObjectRef{0, 0};
  PdfValue out;
  PdfDict* copy = setDictValue(out.get());
  if (copy == nullptr) return ObjectRef{0, 0};
  for (int32_t i = 0; i < resources->count; ++i) {
    const DictEntry* e = resources->entries[i];
    PdfValue v;
    resolveInto(src, v.get(), &e->value);
    // Every reference inside is mapped, also past a reference to object 0
    // (written as null) and inside arrays: nothing in the copy may keep a
    // number of the source document.
    if (v->kind == KIND_DICT)
      copier->rewriteDict(v->dict, false);
    else if (v->kind == KIND_ARRAY)
      copier->rewriteArray(v->array, false);
    if (v->kind != KIND_STREAM && v->kind != KIND_REF) dictSet(copy, e->key(), v.get());
  }
  const int32_t num = copier->takeNumber();
  if (num <= 0 || !storeObjectMove(dest, num, 0, out.get())) {
    return ObjectRef{0, 0};
  }
  return ObjectRef{num, 0};
}

}  // namespace

ObjectRef importResources(PdfDocument* dest, PdfDocument* src, ImportContext* ctx, const PdfDict* resources) {
  if (dest == nullptr || src == nullptr || ctx == nullptr) return ObjectRef{0, 0};
  ObjectCopier copier(dest, src, &ctx->map, COPY_IMPORT);
  attachReservations(&copier, ctx);
  const ObjectRef ref = copyResources(&copier, dest, src, resources);
  copier.drain(0);
  return ref;
}

ObjectRef importPageObject(PdfDocument* dest, PdfDocument* src, ImportContext* ctx, PdfPage* page) {
  if (dest == nullptr || src == nullptr || ctx == nullptr || page == nullptr || page->objNum <= 0) {
    return ObjectRef{0, 0};
  }
  ObjectCopier copier(dest, src, &ctx->map, COPY_IMPORT);
  attachReservations(&copier, ctx);
  int32_t* slot = ctx->map.slot(page->objNum);
  if (slot == nullptr) return ObjectRef{0, 0};
  int32_t num = *slot;
  if (num > 0 && ctx->importedPages.contains(num)) {
    // The page was imported before: this copy gets a number of its own (one
    // page object listed twice in the page tree would have two places but
    // one Parent). Links keep landing on the first copy. A number that holds
    // a plain copy of the page (reached through a field's widget) or a
    // number reserved by a link is taken over, so those land here.
    num = copier.takeNumber();
    if (num <= 0) return ObjectRef{0, 0};
  } else if (num == 0) {
    num = copier.takeNumber();
    if (num <= 0) return ObjectRef{0, 0};
    *slot = num;
  }

  PdfValue copy;
  PdfDict* d = setDictValue(copy.get());
  if (d == nullptr || !copyDict(d, &page->dict)) {
    copy.reset();
    PdfValue none;
    storeObjectMove(dest, num, 0, none.get());
    return ObjectRef{0, 0};
  }
  dictRemove(d, "Parent");
  dictRemove(d, "Group");
  dictRemove(d, "StructParents");
  dictRemove(d, "B");

  ObjectRef resources{0, 0};
  PdfValue res;
  if (const PdfObject* rv = dictFind(d, "Resources")) resolveInto(src, res.get(), rv);
  if (res->kind == KIND_DICT) {
    resources = copyResources(&copier, dest, src, res->dict);
  } else if (res->kind == KIND_NULL && page->resources != nullptr && page->resources->ownObjNum > 0) {
    // The resource set the page inherited, when it is an object of its own.
    PdfValue inherited;
    src->getIndirectObject(inherited.get(), page->resources->ownObjNum, page->resources->ownGen);
    if (inherited->kind == KIND_DICT) resources = copyResources(&copier, dest, src, inherited->dict);
  }
  res.reset();
  dictRemove(d, "Resources");

  // Boxes inherited from the source's Pages nodes are made explicit: the
  // destination's nodes would otherwise lend theirs.
  const bool ownMedia = dictFind(d, "MediaBox") != nullptr;
  const bool ownCrop = dictFind(d, "CropBox") != nullptr;
  if (!ownMedia && !ownCrop) {
    dictSetRect(d, "MediaBox", &page->cropBox);
    dictSetRect(d, "CropBox", &page->cropBox);
  } else if (!ownMedia) {
    dictSetRect(d, "MediaBox", &page->mediaBox);
  } else if (!ownCrop && std::memcmp(&page->cropBox, &page->mediaBox, sizeof(FixedRect)) != 0) {
    dictSetRect(d, "CropBox", &page->cropBox);
  }
  if (dictFind(d, "Rotate") == nullptr && page->rotate != 0) dictSetInt(d, "Rotate", page->rotate);

  bool ok = copier.rewriteDict(d, true);
  // A page without resources of its own or inherited as an object gets no
  // Resources entry (never a reference to object 0).
  if (ok && resources.objNum > 0) ok = dictSetRef(d, "Resources", resources.objNum, resources.gen);
  if (!ok) copy.reset();
  storeObjectMove(dest, num, 0, copy.get());
  if (ok) ctx->importedPages.insert(num);
  copier.drain(0);
  return ok ? ObjectRef{num, 0} : ObjectRef{0, 0};
}

}  // namespace vex
