// The CMYK-to-RGB table: a process-wide grid of 17^4 points loaded from a
// file of exactly 501126 bytes (three 16-bit little-endian channels R, G, B
// per point, K fastest, then Y, M, C), counted by uses. While it is loaded,
// DeviceCMYK converts through it by tetrahedral interpolation.
//
// Uses are taken by holders (CmykTableUse) that remember what they took, so
// destroying a holder gives back only its own uses: a document opened before
// the table was loaded cannot release the table from under another user.
#pragma once

#include <cstdint>

#include "base/status.h"

namespace vex {

constexpr int64_t kCmykTableBytes = 501126;
// In memory the table is followed by zero bytes: interpolation next to the
// last grid point reads neighbours there, always with weight 0.
constexpr int64_t kCmykTableBlockBytes = 532456;
constexpr int32_t kCmykGridPoints = 17;

// Loads the table from path, or adds a use when one is loaded already (the
// path is then not looked at). A null path only adds a use to a loaded
// table. Status::ok when the table is (or already was) loaded; failed for a
// null path with no table, an unreadable file, or a size other than
// kCmykTableBytes; noMemory when the block cannot be had.
Status loadCmykTable(const char* path);
// Drops one use; the last one frees the table. Nothing when none is held.
void releaseCmykTable();
bool cmykTableLoaded();
int32_t cmykTableUses();

// Converts C, M, Y, K (0-255) through the table into B, G, R, 255. False,
// and nothing written, when no table is loaded or the colour lies outside
// the grid.
bool cmykTableLookup(int32_t c, int32_t m, int32_t y, int32_t k, uint8_t* out);

// The uses one holder took: the engine's registry for its setting
// (GlobalResources::setCmykTableFile), each document's registry copy.
class CmykTableUse {
 public:
  CmykTableUse() = default;
  ~CmykTableUse() { releaseAll(); }
  CmykTableUse(const CmykTableUse&) = delete;
  CmykTableUse& operator=(const CmykTableUse&) = delete;

  // The setting call: loads the table from path, or adds a use when one is
  // loaded; the use is recorded on success.
  Status load(const char* path);
  // A registry copy: takes a use only when a table is loaded now.
  void takeIfLoaded();
  // Gives back every use this holder took.
  void releaseAll();
  int32_t count() const { return taken_; }

 private:
  int32_t taken_ = 0;
};

}  // namespace vex
