// The record behind a Java Ink handle: a freehand stroke as a path plus the
// pen that draws it. Annotation creation reads it; Java creates and frees it.
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/path.h"

namespace vex {

struct InkHandle {
  PathData path;
  uint32_t color;  // 0xAARRGGBB
  Fixed26 width;   // pen width
  int32_t style;   // nonzero: the stroke is smoothed while it is drawn
};

}  // namespace vex
