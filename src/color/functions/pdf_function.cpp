// The function factory and the shared reading of Domain and Range.
#include "color/functions/pdf_function.h"

#include <cstring>
#include <memory>

#include "base/pdf_object.h"
#include "color/functions/function_types.h"
#include "color/functions/postscript_function.h"
#include "color/value_reading.h"

namespace vex {

namespace {

// Reads pairs of numbers into mins and maxs; the pair count, or -1 when
// the array holds more than 33 numbers.
int32_t readPairs(PdfDocument* doc, const PdfArray* a, Fixed26* mins, Fixed26* maxs) {
  // The check comes before any write: 33 numbers still make 16 pairs, which fill mins and maxs
  // exactly, while 34 would make a 17th pair past their end.
  if (a->count > 2 * kMaxFunctionValues + 1) return -1;
  const int32_t pairs = a->count / 2;
  for (int32_t i = 0; i < pairs; ++i) {
    mins[i] = readFixed(doc, &a->items[2 * i]);
    maxs[i] = readFixed(doc, &a->items[2 * i + 1]);
  }
  return pairs;
}

}  // namespace

const PdfDict* PdfFunction::sourceDict(const PdfObject* v) {
  if (v == nullptr) return nullptr;
  if (v->kind == KIND_DICT) return v->dict;
  // The result points into the stream object itself, so it is valid only as long as the source is.
  if (v->kind == KIND_STREAM && v->stream != nullptr) return &v->stream->dict;
  return nullptr;
}

Status PdfFunction::loadDomainAndRange(const PdfObject* source, PdfDocument* doc) {
  const PdfDict* d = PdfFunction::sourceDict(source);
  if (d == nullptr) return Status::failed;
  PdfValue holder;
  const PdfArray* domain = readArray(doc, dictFind(d, "Domain"), &holder);
  if (domain == nullptr) return Status::failed;
  // Domain's pairs are copied out here, before holder is used again for Range; domain must not be
  // read after that.
  const int32_t m = readPairs(doc, domain, domainMin, domainMax);
  if (m < 0) return Status::failed;
  inputCount = m;
  // Without a Range, outputCount keeps its earlier value, so a type that needs Range for its
  // output count has to test hasRange after this call, as the calculator's load does.
  hasRange = 0;
  const PdfArray* range = readArray(doc, dictFind(d, "Range"), &holder);
  if (range != nullptr) {
    hasRange = 1;
    const int32_t n = readPairs(doc, range, rangeMin, rangeMax);
    if (n < 0) return Status::failed;
    outputCount = n;
  }
  return Status::ok;
}

PdfFunction* createFunctionWithin(const PdfObject* value, PdfDocument* doc, FunctionBudget* budget) {
  if (value == nullptr || budget->depth >= kMaxFunctionDepth || budget->nodesLeft <= 0) return nullptr;
  // A node is spent on each attempt, including names and values that fail below, and is never
  // given back. Depth, in contrast, counts only the loads now in progress.
  --budget->nodesLeft;
  // v has to outlive the load call below, which reads the dictionary or stream through it.
  PdfValue v = resolvedCopy(doc, value);
  if (v->kind == KIND_NAME) {
    return std::strcmp(v->name, "Identity") == 0 ? new IdentityFunction() : nullptr;
  }
  const PdfDict* d = PdfFunction::sourceDict(v.get());
  if (d == nullptr) return nullptr;
  const PdfObject* typeValue = dictFind(d, "FunctionType");
  if (typeValue == nullptr) return nullptr;
  // Held by a unique_ptr so that a failed load destroys the half-built function.
  std::unique_ptr<PdfFunction> f;
  switch (readWhole(doc, typeValue)) {
    case 0: f.reset(new SampledFunction()); break;
    case 2: f.reset(new ExponentialFunction()); break;
    case 3: f.reset(new StitchingFunction()); break;
    case 4: f.reset(new PostScriptFunction()); break;
    default: return nullptr;
  }
  ++budget->depth;
  const Status loaded = f->load(v.get(), doc, budget);
  // Restored whether or not the load succeeded, so the next sub-function of the same parent starts
  // at the same depth.
  --budget->depth;
  return isOk(loaded) ? f.release() : nullptr;
}

PdfFunction* createFunction(const PdfObject* value, PdfDocument* doc) {
  FunctionBudget budget;
  return createFunctionWithin(value, doc, &budget);
}

}  // namespace vex
