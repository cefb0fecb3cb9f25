// The function classes of FunctionType 0 (sampled), 2 (exponential) and 3
// (stitching), and the identity function. The calculator function (type 4)
// has its own header.
#pragma once

#include <memory>

#include "base/grow_array.h"
#include "base/mem_block.h"
#include "color/functions/pdf_function.h"

namespace vex {

// A table of samples over an m-dimensional grid, interpolated multilinearly
// with 8-bit weights. Samples are converted to Fixed26 in [0, 1] at load.
class SampledFunction : public PdfFunction {
 public:
  SampledFunction() : PdfFunction(FUNCTION_SAMPLED) {}
  Status load(const PdfObject* source, PdfDocument* doc, FunctionBudget* budget) override;
  void evaluate(const Fixed26* in, Fixed26* out) const override;

  int32_t size[kMaxFunctionValues] = {};
  Fixed26 encodeMin[kMaxFunctionValues] = {};
  Fixed26 encodeMax[kMaxFunctionValues] = {};
  Fixed26 decodeMin[kMaxFunctionValues] = {};
  Fixed26 decodeMax[kMaxFunctionValues] = {};
  Fixed26 encodeScale[kMaxFunctionValues] = {};
  // Distance in samples between neighbours along input i; stride[0] = n.
  int32_t stride[kMaxFunctionValues] = {};
  // total + 1 entries; output k of grid point g at k + sum(stride[i] * g[i]).
  MemBlock<Fixed26> samples;
  int32_t total = 0;

 private:
  void interpolate(int32_t level, int64_t offset, const int32_t* lo, const int32_t* hi, const int32_t* weight,
                   Fixed26* result) const;
};

// c0 + x^N (c1 - c0) for one input.
class ExponentialFunction : public PdfFunction {
 public:
  ExponentialFunction() : PdfFunction(FUNCTION_EXPONENTIAL) {}
  Status load(const PdfObject* source, PdfDocument* doc, FunctionBudget* budget) override;
  void evaluate(const Fixed26* in, Fixed26* out) const override;

  Fixed26 c0[kMaxFunctionValues] = {};
  Fixed26 c1[kMaxFunctionValues] = {};
  Fixed26 exponent = 0;
};

// k sub-functions, each over its own part of the single input's domain.
class StitchingFunction : public PdfFunction {
 public:
  StitchingFunction() : PdfFunction(FUNCTION_STITCHING) {}
  Status load(const PdfObject* source, PdfDocument* doc, FunctionBudget* budget) override;
  void evaluate(const Fixed26* in, Fixed26* out) const override;

  int32_t k = 0;
  GrowArray<std::unique_ptr<PdfFunction>> functions;
  MemBlock<Fixed26> bounds;  // k + 1: Domain start, Bounds, Domain end
  MemBlock<Fixed26> encode;  // 2k
  MemBlock<Fixed26> scale;   // k
};

// Copies its 16 inputs; no Domain or Range.
class IdentityFunction : public PdfFunction {
 public:
  IdentityFunction() : PdfFunction(FUNCTION_IDENTITY) {}
  Status load(const PdfObject*, PdfDocument*, FunctionBudget*) override { return Status::ok; }
  void evaluate(const Fixed26* in, Fixed26* out) const override;
};

}  // namespace vex
