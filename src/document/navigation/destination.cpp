// Destinations, embedded targets and Launch parameters.
#include "document/navigation/destination.h"

#include <cstring>
#include <new>

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/file/value_readers.h"

namespace vex {

namespace {

// An operand of a destination array: an integer or a real (a reference
// resolved first); anything else, or an item past the end, gives 0.
Fixed26 operand(PdfDocument* doc, const PdfArray* a, int32_t i) {
  if (i >= a->count) return 0;
  const PdfObject* v = &a->items[i];
  if (v->kind == KIND_INT) return fixedFromInt(v->intValue);
  if (v->kind == KIND_REAL) return v->real;
  if (v->kind != KIND_REF) return 0;
  PdfValue r;
  resolveInto(doc, r.get(), v);
  Fixed26 out = r->kind == KIND_INT ? fixedFromInt(r->intValue) : r->kind == KIND_REAL ? r->real : 0;
  return out;
}

// The caller must have checked that a holds at least two items, since items[1] is read straight
// away. A type that is not a name, or a name not listed here, leaves fit, box and zoom as they
// were.
void fillFit(Destination* dest, PdfDocument* doc, const PdfArray* a) {
  PdfValue type;
  resolveInto(doc, type.get(), &a->items[1]);
  if (type->kind == KIND_NAME && type->name != nullptr) {
    const char* t = type->name;
    if (!std::strcmp(t, "XYZ")) {
      dest->fit = DEST_FIT_XYZ;
      // Operands start at index 2, after the page and the type. Missing trailing ones come out as
      // 0: in the four-item array [page XYZ 10 700], index 4 is past the end, so zoom becomes 0
      // instead of its initial FIXED26_ONE.
      dest->x0 = operand(doc, a, 2);
      dest->y0 = operand(doc, a, 3);
      dest->zoom = operand(doc, a, 4);
    } else if (!std::strcmp(t, "Fit") || !std::strcmp(t, "FitB")) {
      dest->fit = DEST_FIT;
      dest->zoom = 0;
    } else if (!std::strcmp(t, "FitH") || !std::strcmp(t, "FitBH")) {
      dest->fit = DEST_FIT_H;
      dest->y0 = operand(doc, a, 2);
      dest->zoom = 0;
    } else if (!std::strcmp(t, "FitV") || !std::strcmp(t, "FitBV")) {
      dest->fit = DEST_FIT_V;
      dest->x0 = operand(doc, a, 2);
      dest->zoom = 0;
    } else if (!std::strcmp(t, "FitR")) {
      dest->fit = DEST_FIT_R;
      dest->x0 = operand(doc, a, 2);
      dest->y0 = operand(doc, a, 3);
      dest->x1 = operand(doc, a, 4);
      dest->y1 = operand(doc, a, 5);
      dest->zoom = 0;
    }
  }
}

// A string's bytes (a reference resolved), else empty.
void loadStringOnly(PdfDocument* doc, ByteString* dest, const PdfObject* value) {
  clearByteString(dest);
  if (value == nullptr) return;
  PdfValue r;
  resolveInto(doc, r.get(), value);
  if (r->kind == KIND_STRING) setByteString(dest, r->bytes, r->length);
}

void loadText(PdfDocument* doc, ByteString* dest, const PdfObject* value) {
  clearByteString(dest);
  if (value != nullptr) loadByteString(doc, dest, value);
}

}  // namespace

void parseDestination(Destination* dest, PdfDocument* doc, const PdfObject* value) {
  PdfValue v;
  resolveInto(doc, v.get(), value);
  if (v->kind != KIND_ARRAY || v->array == nullptr) {
    // Anything but an array is treated as a named destination: only name is filled, and the page
    // and fit fields keep what they held.
    loadText(doc, &dest->name, v.get());
    return;
  }
  const PdfArray* a = v->array;
  dest->pageIndex = -1;
  if (a->count > 0) {
    const PdfObject* first = &a->items[0];
    // The first item is not resolved: a page is identified by the object number and generation of
    // the reference, which resolving would lose.
    if (first->kind == KIND_INT) {
      dest->pageIndex = first->intValue;
    } else if (first->kind == KIND_REF) {
      dest->pageObjNum = first->objNum;
      dest->pageGen = first->gen;
    }
    // Guarantees the items[1] that fillFit reads; a one-item array sets the page alone.
    if (a->count > 1) fillFit(dest, doc, a);
  }
}

// ---- Embedded targets ----

void EmbeddedTarget::load(PdfDocument* doc, const PdfObject* value) { loadBounded(doc, value, 0); }

void EmbeddedTarget::loadBounded(PdfDocument* doc, const PdfObject* value, int32_t depth) {
  if (value == nullptr) return;
  PdfValue v;
  resolveInto(doc, v.get(), value);
  if (v->kind != KIND_DICT) {
    return;
  }
  const PdfDict* d = v->dict;
  PdfValue r;
  if (const PdfObject* rv = dictFind(d, "R")) resolveInto(doc, r.get(), rv);
  // A missing R leaves r empty, so anything but the name P gives 0.
  relation = r->kind == KIND_NAME && r->name != nullptr && !std::strcmp(r->name, "P") ? 1 : 0;
  r.reset();
  loadText(doc, &n, dictFind(d, "N"));
  if (const PdfObject* pv = dictFind(d, "P")) {
    PdfValue p;
    resolveInto(doc, p.get(), pv);
    // An integer P fills pageNumber and a string P fills pageName; the other field keeps its
    // default.
    if (p->kind == KIND_INT) pageNumber = p->intValue;
    if (p->kind == KIND_STRING) setByteString(&pageName, p->bytes, p->length);
  }
  if (const PdfObject* av = dictFind(d, "A")) {
    PdfValue a;
    resolveInto(doc, a.get(), av);
    if (a->kind == KIND_INT) annotIndex = a->intValue;
    if (a->kind == KIND_STRING) setByteString(&annotName, a->bytes, a->length);
  }
  // A nested target beyond the depth bound is left out: a reference cycle
  // through T ends there.
  const PdfObject* t = dictFind(d, "T");
  // The head has depth 0 and a nested target is made only while depth + 1 is below 32, so the
  // deepest has depth 31 and a chain holds at most 32 targets. The node is made before T is
  // resolved, so a T that is no dictionary still adds a target with default values.
  if (t != nullptr && depth + 1 < kMaxDepth) {
    if (next != nullptr) delete next;
    next = new (std::nothrow) EmbeddedTarget();
    if (next != nullptr) next->loadBounded(doc, t, depth + 1);
  }
}

void EmbeddedTarget::clear() {
  clearByteString(&n);
  clearByteString(&pageName);
  clearByteString(&annotName);
  // The chain is deleted iteratively so that a long one cannot exhaust the
  // stack.
  EmbeddedTarget* t = next;
  next = nullptr;
  while (t != nullptr) {
    EmbeddedTarget* after = t->next;
    // Cutting the link first matters: the destructor of t calls clear, which would otherwise
    // delete after as well and leave the loop holding freed memory.
    t->next = nullptr;
    delete t;
    t = after;
  }
}

// ---- Launch parameters ----

void LaunchWinParams::load(PdfDocument* doc, const PdfObject* value) {
  if (value == nullptr) return;
  PdfValue v;
  resolveInto(doc, v.get(), value);
  if (v->kind == KIND_DICT) {
    // Inside a dictionary a missing key empties its field, while a value that is no dictionary
    // leaves the record untouched. Only F must be a string; the rest go through loadByteString.
    loadStringOnly(doc, &f, dictFind(v->dict, "F"));
    loadText(doc, &d, dictFind(v->dict, "D"));
    loadText(doc, &o, dictFind(v->dict, "O"));
    loadText(doc, &p, dictFind(v->dict, "P"));
  }
}

void LaunchWinParams::clear() {
  clearByteString(&f);
  clearByteString(&d);
  clearByteString(&o);
  clearByteString(&p);
}

}  // namespace vex
