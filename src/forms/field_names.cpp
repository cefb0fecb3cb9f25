// The four names of a field: its own (or the nearest named ancestor's with
// "#" and its position), without the number, and the dotted full names with
// and without their "[n]" indices.
#include "base/utf.h"
#include "forms/field_text.h"
#include "forms/form_field.h"

namespace vex {

namespace {

// Copies units into out, cut to the capacity (the 0 unit included).
int32_t copyOut(const uint16_t* units, int32_t n, uint16_t* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  if (n > capacity - 1) n = capacity - 1;
  for (int32_t i = 0; i < n; ++i) out[i] = units[i];
  out[n] = 0;
  return n;
}

void appendUnits(GrowArray<uint16_t>* out, const uint16_t* units) {
  for (const uint16_t* p = units; p != nullptr && *p != 0; ++p) (void)out->append(*p);
}

void appendNumber(GrowArray<uint16_t>* out, int32_t v) {
  uint16_t digits[12];
  intToUtf16(digits, v);
  appendUnits(out, digits);
}

// The nearest field from f upward with a non-empty T, or null.
const FormField* namedAncestor(const FormField* f) {
  int32_t depth = 0;
  while (f != nullptr && f->partialName.length == 0 && depth++ <= kMaxFieldDepth) f = f->parent;
  return f != nullptr && f->partialName.length > 0 ? f : nullptr;
}

}  // namespace

int32_t FormField::ownName(uint16_t* out, int32_t capacity) const {
  GrowArray<uint16_t> name;
  decodePdfText(&partialName, &name);
  return copyOut(name.data(), name.empty() ? 0 : name.size() - 1, out, capacity);
}

int32_t FormField::getNameWithoutNumber(uint16_t* out, int32_t capacity) const {
  const FormField* named = namedAncestor(this);
  if (named == nullptr) return copyOut(nullptr, 0, out, capacity);
  return named->ownName(out, capacity);
}

int32_t FormField::getName(uint16_t* out, int32_t capacity) const {
  if (partialName.length > 0) return ownName(out, capacity);
  GrowArray<uint16_t> text;
  const FormField* named = namedAncestor(this);
  if (named != nullptr) decodePdfText(&named->partialName, &text);
  if (!text.empty()) text.popBack();
  (void)text.append('#');
  appendNumber(&text, siblingIndex);
  return copyOut(text.data(), text.size(), out, capacity);
}

namespace {

// The full name of f into text, root first.
void buildFullName(const FormField* f, GrowArray<uint16_t>* text, bool dropIndices, int32_t depth) {
  if (f->parent != nullptr && depth < kMaxFieldDepth) buildFullName(f->parent, text, dropIndices, depth + 1);
  GrowArray<uint16_t> name;
  decodePdfText(&f->partialName, &name);
  const bool hasName = name.size() > 1;
  GrowArray<uint16_t> part;
  if (!text->empty()) {
    if (hasName) {
      (void)part.append('.');
      appendUnits(&part, name.data());
    } else {
      (void)part.append('#');
      appendNumber(&part, f->siblingIndex);
    }
    // A T beginning with '#' does not show in full names.
    if (part.size() >= 2 && part[0] == '.' && part[1] == '#') return;
  } else if (hasName) {
    appendUnits(&part, name.data());
  }
  int32_t n = part.size();
  if (dropIndices && n > 0 && part[n - 1] == ']') {
    int32_t i = n - 2;
    while (i > 0 && part[i] != '[') --i;
    n = i < 0 ? 0 : i;
  }
  for (int32_t i = 0; i < n; ++i) (void)text->append(part[i]);
}

}  // namespace

int32_t FormField::fullName(uint16_t* out, int32_t capacity, bool dropIndices) const {
  GrowArray<uint16_t> text;
  buildFullName(this, &text, dropIndices, 0);
  return copyOut(text.data(), text.size(), out, capacity);
}

int32_t FormField::getFullName(uint16_t* out, int32_t capacity) const { return fullName(out, capacity, true); }
int32_t FormField::getFullName2(uint16_t* out, int32_t capacity) const { return fullName(out, capacity, false); }

}  // namespace vex
