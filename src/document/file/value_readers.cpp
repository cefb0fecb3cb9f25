// Readers that turn a value which may be an indirect reference into a plain
// record: a byte string, a rectangle or a matrix.
#include "document/file/value_readers.h"

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"

namespace vex {

Fixed26 numberItem(PdfDocument* doc, const PdfObject* item) {
  if (item->kind == KIND_INT) return fixedFromInt(item->intValue);
  if (item->kind == KIND_REAL) return item->real;
  if (item->kind != KIND_REF || !doc) return 0;
  PdfValue tmp;
  doc->getIndirectObject(tmp.get(), item->objNum, item->gen);
  Fixed26 v = tmp->kind == KIND_INT ? fixedFromInt(tmp->intValue) : tmp->kind == KIND_REAL ? tmp->real : 0;
  return v;
}

namespace {

void rectFromArray(PdfDocument* doc, FixedRect* dest, const PdfArray* a) {
  if (!a || !a->items || a->count < 4) {
    *dest = {0, 0, 0, 0};
    return;
  }
  dest->x0 = numberItem(doc, &a->items[0]);
  dest->y0 = numberItem(doc, &a->items[1]);
  dest->x1 = numberItem(doc, &a->items[2]);
  dest->y1 = numberItem(doc, &a->items[3]);
}

// Items 0 to 5 as a, b, c, d, e, f; false (out untouched) with fewer items.
bool matrixFromArray(PdfDocument* doc, Matrix* out, const PdfArray* a) {
  if (!a || !a->items || a->count < 6) return false;
  out->a = numberItem(doc, &a->items[0]);
  out->b = numberItem(doc, &a->items[1]);
  out->c = numberItem(doc, &a->items[2]);
  out->d = numberItem(doc, &a->items[3]);
  out->e = numberItem(doc, &a->items[4]);
  out->f = numberItem(doc, &a->items[5]);
  return true;
}

}  // namespace

void loadByteString(PdfDocument* doc, ByteString* dest, const PdfObject* value) {
  *dest = ByteString();
  if (!value) return;
  PdfValue tmp;
  resolveInto(doc, tmp.get(), value);
  if (tmp->kind == KIND_STRING) {
    setByteString(dest, tmp->bytes, tmp->bytes ? tmp->length : 0);
    if (!tmp->bytes) *dest = ByteString();
  } else if (tmp->kind == KIND_NAME && tmp->name) {
    int32_t n = 0;
    while (tmp->name[n]) n++;
    setByteString(dest, tmp->name, n);
  }
}

void readRectArray(PdfDocument* doc, FixedRect* dest, const PdfObject* value) {
  if (!value || value->kind == KIND_NULL) return;
  if (value->kind == KIND_ARRAY) {
    rectFromArray(doc, dest, value->array);
    return;
  }
  PdfValue tmp;
  resolveInto(doc, tmp.get(), value);
  if (tmp->kind == KIND_ARRAY) {
    rectFromArray(doc, dest, tmp->array);
  } else {
    dest->x0 = dest->y0 = RECT_EMPTY_MIN;
    dest->x1 = dest->y1 = RECT_EMPTY_MAX;
  }
}

void readMatrixArray(PdfDocument* doc, Matrix* out, const PdfObject* value) {
  if (!value) {
    *out = MATRIX_IDENTITY;
    return;
  }
  if (value->kind == KIND_ARRAY) {
    if (!matrixFromArray(doc, out, value->array)) {
      *out = MATRIX_IDENTITY;
      return;
    }
    if (out->a == 0 && out->b == 0 && out->c == 0 && out->d == 0) out->a = out->d = FIXED26_ONE;
    return;
  }
  PdfValue tmp;
  resolveInto(doc, tmp.get(), value);
  // A value that does not lead to an array of six items gives the identity.
  if (tmp->kind != KIND_ARRAY || !matrixFromArray(doc, out, tmp->array)) *out = MATRIX_IDENTITY;
}

}  // namespace vex
