// Where the standard-font outline files come from and what they are called:
// the URW font each is made from (fonts-urw-base35) and the file name the
// build gives it. loadStdFontOutlineDir loads all 14 from one folder.
#pragma once

#include <cstdint>

namespace vex {

struct StdFontFile {
  const char* fileName;  // e.g. "Helvetica.stdfont"
  const char* urwName;   // e.g. "NimbusSans-Regular"
};

constexpr int32_t kStdFontFileCount = 14;
// In the order of the standard fonts (Courier ... ZapfDingbats).
const StdFontFile* stdFontFiles();

// Loads every slot that is still empty from dir/<fileName>; the number of
// slots holding glyphs afterwards.
int32_t loadStdFontOutlineDir(const char* dir);

}  // namespace vex
