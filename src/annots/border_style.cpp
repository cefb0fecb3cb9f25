/*
 * Reads a border dictionary into a record and writes the record back. Reading sets the defaults
 * first and then overrides each entry that proves usable, so a malformed one costs only itself.
 * The dash array, its count and its presence flag change together, and writing relies on the flag
 * to store or remove the dash entry.
 */
#include "annots/border_style.h"

#include <cstring>

#include "annots/annot_values.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"

namespace vex {

const char* const borderStyleNames[BORDER_STYLE_COUNT] = {"S", "D", "B", "I", "U"};

bool BorderStyle::setDefaults() {
  width = FIXED26_ONE;
  style = BORDER_SOLID;
  // Cleared first because a record may be filled again and would otherwise keep its old lengths
  // before the 3.0.
  dash.clear();
  dashCount = 0;
  hasDash = dash.append(3 * FIXED26_ONE);
  dashCount = hasDash ? 1 : 0;
  return hasDash;
}

void readBorderStyle(BorderStyle* border, PdfDocument* doc, const PdfDict* bs) {
  if (border == nullptr) return;
  (void)border->setDefaults();
  if (bs == nullptr) return;
  Fixed26 w = 0;
  if (readNumberValue(doc, dictFind(bs, "W"), &w)) border->width = w;
  PdfValue s;
  resolveInto(doc, s.get(), dictFind(bs, "S"));
  if (s->kind == KIND_NAME && s->name != nullptr) {
    for (int32_t i = 0; i < BORDER_STYLE_COUNT; ++i)
      if (std::strcmp(s->name, borderStyleNames[i]) == 0) border->style = i;
  }
  PdfValue d;
  resolveInto(doc, d.get(), dictFind(bs, "D"));
  // Without an array the default dash [3.0] stays.
  if (d->kind != KIND_ARRAY) return;
  border->dash.clear();
  border->dashCount = 0;
  border->hasDash = true;
  const PdfArray* a = d->array;
  if (!border->dash.reserve(a->count)) {
    border->hasDash = false;
    return;
  }
  for (int32_t i = 0; i < a->count; ++i) {
    Fixed26 v = 0;
    // A bad item still takes its place as 0, so later lengths keep their positions: 3, a name, 2
    // reads as 3, 0, 2.
    if (!readNumberValue(doc, &a->items[i], &v)) v = 0;
    (void)border->dash.append(v);  // room was reserved
  }
  border->dashCount = border->dash.size();
}

bool writeBorderStyle(const BorderStyle& border, PdfDict* target) {
  if (target == nullptr) return false;
  bool ok = dictSetReal(target, "W", border.width);
  // The call stands before && ok so that the entry is still written after an earlier one failed.
  if (border.style >= 0 && border.style < BORDER_STYLE_COUNT) ok = dictSetName(target, "S", borderStyleNames[border.style]) && ok;
  if (!border.hasDash) {
    dictRemove(target, "D");
    return ok;
  }
  PdfValue array;
  PdfArray* a = setArrayValue(array.get());
  if (a == nullptr) return false;
  for (int32_t i = 0; i < border.dash.size(); ++i) ok = arrayAppendReal(a, border.dash[i]) && ok;
  return dictSet(target, "D", array.get()) && ok;
}

}  // namespace vex
