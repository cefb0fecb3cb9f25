// Fuzz target over mesh shadings (types 4 to 7): the stream keys and the
// packed vertex data, loaded and painted (see mesh_case.h for the layout of
// the input).
#include <cstddef>
#include <cstdint>

#include "mesh_case.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vex::meshcase::run(data, size);
  return 0;
}
