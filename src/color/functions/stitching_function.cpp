// Stitching functions (FunctionType 3): the input's domain cut by Bounds into
// parts, each mapped through Encode onto its own sub-function.
#include "base/pdf_object.h"
#include "color/functions/function_types.h"
#include "color/value_reading.h"

namespace vex {

// Builds a one-input function from several parts and evaluates it by handing the input to one of
// them. load takes the outermost bounds from the domain, creates the parts, then turns Bounds and
// Encode into a start and a slope for each part. evaluate works from these prepared tables alone,
// so it needs a load that returned ok.
Status StitchingFunction::load(const PdfObject* source, PdfDocument* doc, FunctionBudget* budget) {
  const PdfDict* d = sourceDict(source);
  if (d == nullptr) return Status::failed;
  VEX_TRY(loadDomainAndRange(source, doc));
  if (inputCount != 1) return Status::failed;

  PdfValue holder;
  const PdfArray* parts = readArray(doc, dictFind(d, "Functions"), &holder);
  // No part would leave an input without a function.
  if (parts == nullptr || parts->count == 0) return Status::failed;
  if (parts->count > budget->nodesLeft) return Status::limit;
  const int32_t count = parts->count;
  if (!functions.reserve(count) || !bounds.allocate(static_cast<size_t>(count) + 1) ||
      !encode.allocate(2 * static_cast<size_t>(count)) || !scale.allocate(count)) {
    return Status::noMemory;
  }
  for (int32_t i = 0; i < count; ++i) {
    PdfFunction* part = createFunctionWithin(&parts->items[i], doc, budget);
    if (part == nullptr) return Status::failed;
    if (!functions.emplace(part)) {
      delete part;
      return Status::noMemory;
    }
  }
  k = count;

  PdfValue boundsHolder, encodeHolder;
  const PdfArray* b = readArray(doc, dictFind(d, "Bounds"), &boundsHolder);
  if (b == nullptr || b->count != k - 1) return Status::failed;
  bounds[0] = domainMin[0];
  for (int32_t i = 1; i < k; ++i) bounds[i] = readFixed(doc, &b->items[i - 1]);
  bounds[k] = domainMax[0];
  const PdfArray* e = readArray(doc, dictFind(d, "Encode"), &encodeHolder);
  if (e == nullptr || e->count != 2 * k) return Status::failed;
  for (int32_t i = 0; i < 2 * k; ++i) encode[i] = readFixed(doc, &e->items[i]);
  for (int32_t i = 0; i < k; ++i) {
    const Fixed26 width = fixedWrapSub(bounds[i + 1], bounds[i]);
    // A part of zero width gets slope 0 instead of a division by zero, so its input maps to the
    // start of its Encode pair.
    scale[i] = width == 0 ? 0 : fixedDiv(fixedWrapSub(encode[2 * i + 1], encode[2 * i]), width);
  }
  return Status::ok;
}

void StitchingFunction::evaluate(const Fixed26* in, Fixed26* out) const {
  const Fixed26 x = clampInput(0, in[0]);
  // A value on an inner bound belongs to the part that ends there.
  int32_t part = k - 1;
  for (int32_t i = 1; i < k; ++i) {
    if (x <= bounds[i]) {
      part = i - 1;
      break;
    }
  }
  // Only the first value is computed; the others stay zero for a part that reads more than one
  // input.
  Fixed26 inner[kMaxFunctionValues] = {};
  // With domain 0 to 1, Bounds [0.5] and Encode [0 1 1 0], x = 0.75 falls in part 1, whose slope
  // is (0 - 1) / 0.5 = -2, so that part receives 1 + 0.25 * -2 = 0.5.
  inner[0] = fixedWrapAdd(encode[2 * part], fixedMul(fixedWrapSub(x, bounds[part]), scale[part]));
  functions[part]->evaluate(inner, out);
}

}  // namespace vex
