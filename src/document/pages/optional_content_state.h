// The document's optional-content state, read once from the catalog: the
// default configuration's base state, its exception list (ON under base
// state OFF, else OFF), the OCGs list, and the CMYK-output-intent flag.
#pragma once

#include <cstdint>

namespace vex {

struct OcReference {
  int32_t objNum;
  int32_t gen;
};

struct OptionalContentState {
  int32_t baseStateOff = 0;
  int32_t cmykOutputIntent = 0;
  OcReference* exceptions = nullptr;  // memAlloc block
  int32_t exceptionCount = 0;
  OcReference* groups = nullptr;  // memAlloc block
  int32_t groupCount = 0;

  OptionalContentState() = default;
  OptionalContentState(const OptionalContentState&) = delete;
  OptionalContentState& operator=(const OptionalContentState&) = delete;
  ~OptionalContentState() { clearLists(); }
  // Frees both lists (counts 0); the flags stay.
  void clearLists();
};

}  // namespace vex
