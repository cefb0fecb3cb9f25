/*
 * Keeps lasting records of named resources and made objects, and finds the table entry behind a
 * record again when it is needed. A record stores the name and object number instead of an entry
 * pointer, and a lookup succeeds only if the name still leads to that object. The store owns its
 * records through unique pointers, so a record keeps its address while the arrays grow or are
 * compacted.
 */
#include "api/named_resource.h"

#include <cstring>
#include <new>

#include "api/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"
#include "document/services/color_services.h"
#include "fonts/pdf_font.h"

namespace vex {

namespace {

const ResourceTable* tableOf(const PdfResources* set, ResourceKind kind) {
  switch (kind) {
    case ResourceKind::Font:
      return &set->fonts;
    case ResourceKind::GState:
      return &set->gstates;
    // Images and forms share the XObject table, so entryObject has to tell them apart.
    default:
      return &set->xobjects;
  }
}

// The object number the entry's object stands for, 0 when it has none or is
// of another kind than `kind`.
int32_t entryObject(const ResourceEntry& e, ResourceKind kind) {
  if (e.object == nullptr) return 0;
  switch (kind) {
    case ResourceKind::Font: {
      int32_t num = 0, gen = 0;
      e.font->getObjectRef(&num, &gen);
      return num;
    }
    case ResourceKind::GState:
      return e.gstate->objNum;
    case ResourceKind::Image:
    case ResourceKind::Form: {
      const XObject* x = e.xobject;
      const int32_t want = kind == ResourceKind::Form ? XOBJECT_FORM : XOBJECT_IMAGE;
      if (x->kind != want || x->value.kind != KIND_STREAM || x->value.stream == nullptr) return 0;
      return x->value.stream->objNum;
    }
  }
  return 0;
}

}  // namespace

ResourceEntry* findNamedEntry(PdfResources* set, const ResourceName& named) {
  // Object number 0 must be refused here: entryObject answers 0 for an entry without a suitable
  // object, and the comparison below would take that for a match.
  if (set == nullptr || named.ref.objNum <= 0 || named.name[0] == 0) return nullptr;
  ResourceEntry* e = findResourceByName(tableOf(set, named.kind), named.name);
  if (e == nullptr || entryObject(*e, named.kind) != named.ref.objNum) return nullptr;
  return e;
}

ResourceEntry* resolveNamed(const NamedResource& r) {
  // The page takes precedence over the form, and a record with neither gives a null set, which
  // findNamedEntry accepts.
  PdfResources* set = r.page != nullptr ? r.page->resources : r.form != nullptr ? r.form->resources : nullptr;
  return findNamedEntry(set, r.named);
}

NamedResource* NamedResourceStore::name(DocHandle* doc, const void* holder, PdfPage* page, FormXObject* form,
                                        ResourceKind kind, const ResourceEntry* entry, ObjectRef ref) {
  if (entry == nullptr || entry->name == nullptr || ref.objNum <= 0) return nullptr;
  // The terminator must fit too: with the 128-byte buffer a name of 127 characters is kept and one
  // of 128 is refused.
  if (std::strlen(entry->name) >= sizeof(ResourceName::name)) return nullptr;
  for (const auto& r : named_) {
    // The name is part of the match, so one object held under two names gets two records.
    if (r->holder == holder && r->named.kind == kind && r->named.ref.objNum == ref.objNum &&
        std::strcmp(r->named.name, entry->name) == 0)
      return r.get();
  }
  std::unique_ptr<NamedResource> r(new (std::nothrow) NamedResource());
  if (r == nullptr) return nullptr;
  r->named.kind = kind;
  r->named.doc = doc;
  r->named.ref = ref;
  std::strcpy(r->named.name, entry->name);
  r->holder = holder;
  r->page = page;
  r->form = form;
  // Taken before the move, which leaves r empty.
  NamedResource* out = r.get();
  return named_.append(std::move(r)) ? out : nullptr;
}

void NamedResourceStore::dropHolder(const void* holder) {
  if (holder == nullptr) return;
  // Compacted in place: the records kept move down, the others are freed.
  int32_t kept = 0;
  // With holders A, B, B and A dropped, the B records move to slots 0 and 1, kept ends at 2 and
  // the array is cut to that length. Pointers to A's records are invalid afterwards, while those
  // to B's stay good.
  for (int32_t i = 0; i < named_.size(); ++i) {
    if (named_[i]->holder == holder) continue;
    if (kept != i) named_[kept] = std::move(named_[i]);
    ++kept;
  }
  named_.truncate(kept);
}

MadeObject* NamedResourceStore::made(MadeKind kind, ObjectRef ref) {
  if (ref.objNum <= 0) return nullptr;
  std::unique_ptr<MadeObject> m(new (std::nothrow) MadeObject{kind, ref});
  if (m == nullptr) return nullptr;
  MadeObject* out = m.get();
  return made_.append(std::move(m)) ? out : nullptr;
}

void apiDropNamedResources(DocHandle* doc, const void* holder) {
  if (doc == nullptr) return;
  MutexHold hold(&doc->mutex);
  doc->named.dropHolder(holder);
}

MadeObject* apiRecordMade(DocHandle* doc, MadeKind kind, int32_t objNum) {
  if (doc == nullptr || objNum <= 0) return nullptr;
  MutexHold hold(&doc->mutex);
  // Made objects are recorded with generation 0, as only their number is passed in.
  return doc->named.made(kind, ObjectRef{objNum, 0});
}

}  // namespace vex
