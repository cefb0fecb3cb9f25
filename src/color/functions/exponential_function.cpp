// Exponential functions (FunctionType 2) and the identity function.
#include <cmath>

#include "base/pdf_object.h"
#include "color/functions/function_types.h"
#include "color/value_reading.h"

namespace vex {

namespace {

// 2^21 as Fixed26: far beyond any colour, small enough to multiply.
constexpr Fixed26 kPowerLimit = int64_t(1) << 47;

}  // namespace

Status ExponentialFunction::load(const PdfObject* source, PdfDocument* doc, FunctionBudget*) {
  const PdfDict* d = sourceDict(source);
  if (d == nullptr) return Status::failed;
  VEX_TRY(loadDomainAndRange(source, doc));
  if (inputCount != 1) return Status::failed;
  const int32_t rangePairs = hasRange ? outputCount : 0;

  PdfValue holder;
  if (const PdfArray* a = readArray(doc, dictFind(d, "C0"), &holder)) {
    // More values than the 16 outputs are not kept.
    outputCount = a->count < kMaxFunctionValues ? a->count : kMaxFunctionValues;
    for (int32_t j = 0; j < outputCount; ++j) c0[j] = readFixed(doc, &a->items[j]);
  } else {
    outputCount = 1;
    c0[0] = 0;
  }
  if (const PdfArray* a = readArray(doc, dictFind(d, "C1"), &holder)) {
    for (int32_t j = 0; j < outputCount; ++j) c1[j] = j < a->count ? readFixed(doc, &a->items[j]) : 0;
  } else {
    outputCount = 1;
    c1[0] = FIXED26_ONE;
  }
  for (int32_t j = 0; j < outputCount; ++j) {
    if (!hasRange) {
      // Without a Range every output is kept within [0, 1].
      rangeMin[j] = 0;
      rangeMax[j] = FIXED26_ONE;
    } else if (j >= rangePairs) {
      // Outputs the Range does not cover are not clamped.
      rangeMin[j] = FIXED26_MIN;
      rangeMax[j] = FIXED26_MAX;
    }
  }
  exponent = readFixed(doc, dictFind(d, "N"));
  return Status::ok;
}

void ExponentialFunction::evaluate(const Fixed26* in, Fixed26* out) const {
  const Fixed26 x = clampInput(0, in[0]);
  Fixed26 v;
  if (exponent == 0) {
    v = FIXED26_ONE;
  } else if (x == FIXED26_ONE || exponent == FIXED26_ONE) {
    v = x;
  } else {
    // Single precision. A power that is no number (a negative base with a
    // fractional exponent) counts as 0; huge and infinite ones are bounded
    // so that the products below cannot wrap.
    const float p = powf(fixedToFloat(x), fixedToFloat(exponent));
    v = p != p ? 0 : fixedFromFloat(p);
    if (v > kPowerLimit) v = kPowerLimit;
    if (v < -kPowerLimit) v = -kPowerLimit;
  }
  for (int32_t j = 0; j < outputCount; ++j) {
    out[j] = clampOutput(j, fixedWrapAdd(c0[j], fixedMul(v, fixedWrapSub(c1[j], c0[j]))));
  }
}

void IdentityFunction::evaluate(const Fixed26* in, Fixed26* out) const {
  for (int32_t i = 0; i < kMaxFunctionValues; ++i) out[i] = in[i];
}

}  // namespace vex
