// The names of the PDF blend modes and their numbers (1 Normal and
// Compatible, 2 Multiply ... 16 Luminosity; 0 means none given), the
// numbers by which the raster engine picks its blend functions. One table
// serves reading (graphics-state dictionaries, annotations) and making (the
// BM entries of the graphics-state objects the engine creates).
#pragma once

#include <cstdint>

namespace vex {

// The number of a blend-mode name (exact, case-sensitive), 0 for a name not
// in the table or null.
int32_t blendModeFromName(const char* name);

// The name of a number: the table's name for 2 to 16, "Normal" for every
// other number (0 and 1 included).
const char* blendModeName(int32_t mode);

}  // namespace vex
