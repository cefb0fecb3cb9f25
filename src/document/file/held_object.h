// An object a loader holds already, read by its reference: named to the
// document for the while the loader works on it (borrowed, never owned), so
// that what the load does to the object can start from it instead of
// reading the object again.
#pragma once

#include <cstdint>

#include "base/pdf_object.h"

namespace vex {

struct HeldObject {
  int32_t objNum = 0;
  int32_t gen = 0;
  const PdfDict* dict = nullptr;
};

}  // namespace vex
