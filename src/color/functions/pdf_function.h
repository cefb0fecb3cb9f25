// PDF functions: the common base (input and output counts, Domain, Range)
// and the factory that makes a function of FunctionType 0, 2, 3 or 4, or the
// identity, from a dictionary, a stream or the name Identity. Inputs and
// outputs are Fixed26 values, 16 on each side whatever the counts are.
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/status.h"

namespace vex {

class PdfDocument;
struct PdfDict;
struct PdfObject;

constexpr int32_t kMaxFunctionValues = 16;

enum PdfFunctionType : int32_t {
  FUNCTION_SAMPLED = 0,
  FUNCTION_IDENTITY = 1,
  FUNCTION_EXPONENTIAL = 2,
  FUNCTION_STITCHING = 3,
  FUNCTION_POSTSCRIPT = 4,
};

// Stitching functions nest at most this deep (a reference cycle ends here).
constexpr int32_t kMaxFunctionDepth = 8;
// What one call of createFunction may build in all: functions, sample-table
// entries and calculator instructions. Sub-functions named many times over
// are built each time, so these bound the work of a hostile tree.
constexpr int32_t kMaxFunctionNodes = 4096;
constexpr int64_t kMaxFunctionSamples = int64_t(1) << 22;
constexpr int64_t kMaxFunctionInstructions = int64_t(1) << 20;

struct FunctionBudget {
  int32_t depth = 0;
  int32_t nodesLeft = kMaxFunctionNodes;
  int64_t samplesLeft = kMaxFunctionSamples;
  int64_t instructionsLeft = kMaxFunctionInstructions;
};

class PdfFunction {
 public:
  explicit PdfFunction(PdfFunctionType t) : type(t) {}
  PdfFunction(const PdfFunction&) = delete;
  PdfFunction& operator=(const PdfFunction&) = delete;
  virtual ~PdfFunction() = default;

  // Reads the function's dictionary or stream (already resolved); called
  // once, by the factory.
  virtual Status load(const PdfObject* source, PdfDocument* doc, FunctionBudget* budget) = 0;
  // Outputs from inputs; both arrays hold kMaxFunctionValues values. Reads
  // the function only, so one function may be evaluated from many threads.
  virtual void evaluate(const Fixed26* in, Fixed26* out) const = 0;

  PdfFunctionType type;
  int32_t inputCount = 0;   // m
  int32_t outputCount = 0;  // n
  Fixed26 domainMin[kMaxFunctionValues] = {};
  Fixed26 domainMax[kMaxFunctionValues] = {};
  Fixed26 rangeMin[kMaxFunctionValues] = {};
  Fixed26 rangeMax[kMaxFunctionValues] = {};
  int32_t hasRange = 0;

  // The dictionary of a dictionary or a stream, or null.
  static const PdfDict* sourceDict(const PdfObject* source);

 protected:
  // Domain (required) and Range (optional) of a dictionary or stream: more
  // than 33 numbers in either fails; an odd last number is ignored.
  Status loadDomainAndRange(const PdfObject* source, PdfDocument* doc);
  Fixed26 clampInput(int32_t i, Fixed26 v) const {
    return v < domainMin[i] ? domainMin[i] : v > domainMax[i] ? domainMax[i] : v;
  }
  Fixed26 clampOutput(int32_t j, Fixed26 v) const {
    return v < rangeMin[j] ? rangeMin[j] : v > rangeMax[j] ? rangeMax[j] : v;
  }
};

// A new loaded function for a dictionary, a stream, the name Identity or a
// reference to one of them, owned by the caller; null when none can be made.
PdfFunction* createFunction(const PdfObject* value, PdfDocument* doc);
// The same inside a larger build (a stitching function's parts), drawing on
// its budget.
PdfFunction* createFunctionWithin(const PdfObject* value, PdfDocument* doc, FunctionBudget* budget);

}  // namespace vex
