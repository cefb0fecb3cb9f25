// What the family constructors share while createColorSpace builds a space
// that holds others (bases, alternates, underlying spaces): the document and
// how deep the build has gone, so that reference cycles end.
#pragma once

#include <cstdint>

#include "base/status.h"

namespace vex {

class ColorSpace;
class PdfDocument;
struct PdfObject;

// Nested spaces go at most this deep: Pattern over Indexed over ICCBased
// over its alternate is four.
constexpr int32_t kMaxColorSpaceDepth = 8;

struct ColorSpaceBuild {
  PdfDocument* doc = nullptr;
  int32_t depth = 0;
};

// A new space for value into *out (null on failure). Status::limit when the
// build went too deep, which fails every space around it; any other
// failure is failed.
Status buildColorSpace(const PdfObject* value, ColorSpaceBuild* build, ColorSpace** out);

}  // namespace vex
