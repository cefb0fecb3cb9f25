// One cross-reference entry per object number. The meaning of the two fields
// depends on the type:
//   0 not known yet (load the next pending section)   -, generation
//   1 in use, read from the file                       byte offset, generation
//   2 in an object stream                              container number, index
//   3 changed                                          slot in the changed table, generation (never -1)
//   3 repaired: read without the header check          offset of the header, -1
//   4 in use, in a section after the linearized length byte offset, generation
//   5 provisional, from the linearization hints        estimated offset, 0
#pragma once

#include <cstdint>

namespace vex {

enum : int32_t {
  XREF_UNKNOWN = 0,
  XREF_IN_USE = 1,
  XREF_COMPRESSED = 2,
  XREF_CHANGED = 3,  // also the repaired entries, second field -1
  XREF_BEYOND = 4,
  XREF_PROVISIONAL = 5,
};

struct XrefEntry {
  int32_t type;
  int64_t first;  // offsets are 64-bit
  int32_t second;
};

// A new entry: {0, 0, -1}.
constexpr XrefEntry XREF_NEW_ENTRY = {XREF_UNKNOWN, 0, -1};

inline bool isRepairedEntry(const XrefEntry& e) { return e.type == XREF_CHANGED && e.second == -1; }
inline bool isChangedEntry(const XrefEntry& e) { return e.type == XREF_CHANGED && e.second != -1; }

}  // namespace vex
