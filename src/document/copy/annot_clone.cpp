#include "document/copy/annot_clone.h"

#include <memory>

#include "base/pdf_value.h"
#include "base/mem.h"
#include "base/mem_block.h"
#include "document/file/number_set.h"
#include "document/copy/object_copy.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "filters/stream_filter.h"

namespace vex {

namespace {

constexpr int32_t kMaxRichText = 0x1000000;
// Export copies nest at most this deep (a reference cycle ends there).
constexpr int32_t kMaxExportDepth = 64;

bool initMap(PdfDocument* doc, ObjectNumberMap* map) {
  const int64_t count = (doc->xrefCount + 255) & ~int64_t(255);
  return map->init(count > 0 ? count : 256);
}

}  // namespace

ObjectRef cloneObject(PdfDocument* doc, ObjectNumberMap* map, int32_t objNum, int32_t gen) {
  if (doc == nullptr || map == nullptr || objNum <= 0) return ObjectRef{0, 0};
  const int32_t known = map->lookup(objNum);
  if (known != 0) return ObjectRef{known, 0};
  ObjectCopier copier(doc, doc, map, COPY_CLONE);
  const int32_t num = copier.reserve(objNum, gen);
  if (num <= 0) return ObjectRef{0, 0};
  return copier.drain(num) ? ObjectRef{num, 0} : ObjectRef{0, 0};
}

bool cloneDictRefs(PdfDocument* doc, ObjectNumberMap* map, PdfDict* dict) {
  if (doc == nullptr || map == nullptr) return false;
  ObjectCopier copier(doc, doc, map, COPY_CLONE);
  const bool ok = copier.rewriteDict(dict, true);
  copier.drain(0);
  return ok;
}

bool cloneArrayRefs(PdfDocument* doc, ObjectNumberMap* map, PdfArray* array) {
  if (doc == nullptr || map == nullptr) return false;
  ObjectCopier copier(doc, doc, map, COPY_CLONE);
  const bool ok = copier.rewriteArray(array, true);
  copier.drain(0);
  return ok;
}

ObjectRef cloneAnnotObject(PdfDocument* doc, int32_t objNum, int32_t gen) {
  if (doc == nullptr || objNum <= 0) return ObjectRef{0, 0};
  PdfValue annot;
  doc->getIndirectObject(annot.get(), objNum, gen);
  if (annot->kind != KIND_DICT) {
    return ObjectRef{0, 0};
  }
  dictRemove(annot->dict, "P");
  ObjectNumberMap map;
  ObjectCopier copier(doc, doc, &map, COPY_CLONE);
  const int32_t num = initMap(doc, &map) ? copier.takeNumber() : 0;
  int32_t* slot = num > 0 ? map.slot(objNum) : nullptr;
  if (slot == nullptr) {
    return ObjectRef{0, 0};
  }
  *slot = num;
  const bool ok = copier.rewriteDict(annot->dict, true);
  copier.drain(0);
  // A failed clone leaves a null object under its number, so references to
  // it from the objects cloned with it read as null.
  if (!ok) annot.reset();
  storeObjectMove(doc, num, 0, annot.get());
  return ok ? ObjectRef{num, 0} : ObjectRef{0, 0};
}

namespace {

// The bounds of one export copy: references on the current path are not
// followed again (a cycle ends), and the copy resolves at most kMaxExportValues
// values (a graph that shares its parts many times over stays small).
constexpr int32_t kMaxExportValues = 100000;

struct ExportWalk {
  PdfDocument* doc;
  ObjectNumberSet path;
  int32_t budget = kMaxExportValues;
};

void exportDictAt(ExportWalk* w, PdfDict* out, const PdfDict* in, int32_t depth);
void exportArrayAt(ExportWalk* w, PdfArray* out, const PdfArray* in, int32_t depth);

// Resolves item into v for the walk; false when it must be dropped. A
// reference that was entered is left on the path for the caller to leave.
bool enter(ExportWalk* w, const PdfObject* item, PdfObject* v, bool* entered) {
  *entered = false;
  if (w->budget <= 0) return false;
  --w->budget;
  if (item->kind == KIND_REF) {
    if (!w->path.insert(item->objNum)) return false;
    *entered = true;
  }
  resolveInto(w->doc, v, item);
  return true;
}

// A container value made from v, or false when v is of a kind the copy
// drops (containers are filled recursively).
bool exportValue(ExportWalk* w, const PdfObject* v, PdfObject* out, bool dictsAllowed, int32_t depth) {
  switch (v->kind) {
    case KIND_BOOL:
    case KIND_INT:
    case KIND_REAL:
    case KIND_STRING:
    case KIND_NAME:
      return copyValue(out, v);
    case KIND_ARRAY: {
      PdfArray* a = setArrayValue(out);
      if (a != nullptr) exportArrayAt(w, a, v->array, depth + 1);
      return a != nullptr;
    }
    case KIND_DICT: {
      if (!dictsAllowed) return false;
      PdfDict* d = setDictValue(out);
      if (d != nullptr) exportDictAt(w, d, v->dict, depth + 1);
      return d != nullptr;
    }
    default:
      return false;
  }
}

void exportArrayAt(ExportWalk* w, PdfArray* out, const PdfArray* in, int32_t depth) {
  if (in == nullptr || depth > kMaxExportDepth) return;
  for (int32_t i = 0; i < in->count; ++i) {
    PdfValue v, made;
    bool entered = false;
    if (enter(w, &in->items[i], v.get(), &entered) && exportValue(w, v.get(), made.get(), false, depth)) arrayAppend(out, made.get());
    if (entered) w->path.erase(in->items[i].objNum);
  }
}

void exportDictAt(ExportWalk* w, PdfDict* out, const PdfDict* in, int32_t depth) {
  if (in == nullptr || depth > kMaxExportDepth) return;
  for (int32_t i = 0; i < in->count; ++i) {
    const DictEntry* e = in->entries[i];
    PdfValue v, made;
    bool entered = false;
    if (enter(w, &e->value, v.get(), &entered) && exportValue(w, v.get(), made.get(), true, depth)) dictSet(out, e->key(), made.get());
    if (entered) w->path.erase(e->value.objNum);
  }
}

}  // namespace

void exportDictResolved(PdfDocument* doc, PdfDict* out, const PdfDict* in) {
  ExportWalk w{doc, {}, kMaxExportValues};
  exportDictAt(&w, out, in, 0);
}

void exportArrayResolved(PdfDocument* doc, PdfArray* out, const PdfArray* in) {
  ExportWalk w{doc, {}, kMaxExportValues};
  exportArrayAt(&w, out, in, 0);
}

namespace {

// The export copy of annot, a loaded copy the drops are made in.
void exportLoadedAnnot(PdfDocument* doc, PdfDict* out, PdfDict* annot) {
  static const char* const kDropped[8] = {"P", "AP", "AS", "StructParent", "OC", "Popup", "IRT", "R"};
  for (const char* key : kDropped) dictRemove(annot, key);
  if (const PdfObject* rc = dictFind(annot, "RC")) {
    PdfValue rv;
    resolveInto(doc, rv.get(), rc);
    if (rv->kind == KIND_STREAM) {
      std::unique_ptr<StreamFilter> reader(doc->openStreamReader(rv->stream));
      int32_t length = 0;
      MemBlock<uint8_t> text(reader != nullptr ? readStreamFully(reader.get(), kMaxRichText, &length) : nullptr);
      reader.reset();
      if (text)
        dictSetString(annot, "RC", text.get(), length);
      else
        dictRemove(annot, "RC");
    }
  }
  exportDictResolved(doc, out, annot);
}

}  // namespace

bool copyAnnotForExport(PdfDocument* doc, PdfDict* out, int32_t objNum, int32_t gen) {
  if (doc == nullptr || out == nullptr) return false;
  PdfValue annot;
  doc->getIndirectObject(annot.get(), objNum, gen);
  if (annot->kind != KIND_DICT) return false;
  exportLoadedAnnot(doc, out, annot->dict);
  return true;
}

bool copyAnnotDictForExport(PdfDocument* doc, PdfDict* out, const PdfDict* annot) {
  if (doc == nullptr || out == nullptr || annot == nullptr) return false;
  PdfDict copy;
  if (!copyDict(&copy, annot)) return false;
  exportLoadedAnnot(doc, out, &copy);
  return true;
}

}  // namespace vex
